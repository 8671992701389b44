# Makes the text files of the Windows package in OUTPUT_DIR, each with CR LF
# line ends: README.txt, the manual page rendered as text, and the example
# roster and answers. Run with cmake -P; needs groff.
file(MAKE_DIRECTORY ${OUTPUT_DIR})

function(write_crlf name text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${OUTPUT_DIR}/${name} "${text}")
endfunction()

file(READ ${SOURCE_DIR}/doc/README-windows.txt readme)
write_crlf(README.txt "${readme}")
foreach(example store.dat answers.txt)
  file(READ ${SOURCE_DIR}/examples/${example} text)
  write_crlf(${example} "${text}")
endforeach()

find_program(GROFF groff REQUIRED)
# The Windows manual: the same page in Windows' words (-rW1), its tables
# laid out (-t), its letters kept in UTF-8 with a byte order mark, so that
# Notepad shows "Fernández" whole; no hyphenation, no overstriking.
execute_process(
  COMMAND ${GROFF} -man -t -Tutf8 -P-c -P-b -P-o -P-u -rW1 -rHY=0 -rLL=78n
          ${SOURCE_DIR}/doc/fitness_update.1
  OUTPUT_VARIABLE manual
  RESULT_VARIABLE status
)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff could not render the manual page")
endif()
string(ASCII 239 187 191 byte_order_mark)
write_crlf(fitness_update.txt "${byte_order_mark}${manual}")

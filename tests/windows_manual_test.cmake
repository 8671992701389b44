# The Windows manual, fitness_update.txt, as the package makes it: run with
# cmake -DSOURCE_DIR=... -DOUTPUT_DIR=... -P. Its tables are laid out, its
# letters kept, and it speaks of Windows only.
include(${SOURCE_DIR}/cmake/windows_texts.cmake)
file(READ ${OUTPUT_DIR}/fitness_update.txt manual)
# Words as they read, whatever line they are wrapped onto.
string(REGEX REPLACE "[ \r\n]+" " " manual "${manual}")

set(failures "")
foreach(needed "Fernández" "Ctrl-Z then Enter" "Ctrl-C" "closing the window"
        "Explorer" "Command Prompt" "C:\\Classes\\4B> type store.dat"
        "1-25 name" "Saved now: run time 12:30, sit-ups 25"
        "cd /d \"C:\\Classes\\4B\" && fitness_update.exe --redo 2"
        "run C:\\fitness_update\\fitness_update.exe --resume to go on")
  string(FIND "${manual}" "${needed}" at)
  if(at EQUAL -1)
    list(APPEND failures "lacks '${needed}'")
  endif()
endforeach()
# Table source, and the Unix page's own words.
foreach(unwanted "tab(" ".TS" "l l l" "nohup" "SIGHUP" "SIGTERM" "flock"
        "fsync" "0644" "^D" "symbolic" "$ cat" " 129" " 130" " 143" "fcntl"
        "'fg'" "POSIX" "LC_ALL" "/home/" "'fitness_update" "--resume'"
        "--help'")
  string(FIND "${manual}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    list(APPEND failures "holds '${unwanted}'")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "fitness_update.txt: ${failures}")
endif()
message(STATUS "fitness_update.txt: tables laid out, letters kept, Windows' words")

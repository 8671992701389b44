# Packages: a Debian package (cpack -G DEB) and, for Windows, a ZIP
# (cpack -G ZIP) holding the .exe, a README and the manual as text with
# CR LF line ends, and the example roster and answers.
set(CPACK_PACKAGE_NAME "fitness-update")
set(CPACK_PACKAGE_VENDOR "fitness_update project")
set(CPACK_PACKAGE_CONTACT "fitness_update project <fitness-update@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "record physical-fitness test results for a class roster")
set(CPACK_PACKAGE_DESCRIPTION
    "fitness_update is a console program with which a PE teacher brings a
class roster (store.dat) up to date with the results of a physical-fitness
test: it shows each student, asks for the 2.4 km run time, the chin-ups
(male students) and the sit-ups, and writes the results file stud_rec.dat in
fixed columns.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "fitness_update project <fitness-update@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(NOT WIN32)
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
  # The Debian revision: the package is this project's own packaging of
  # the release, so its changelog is changelog.Debian.gz.
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(debian_version ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
  set(debian_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
  file(STRINGS ${debian_changelog} changelog_top LIMIT_COUNT 1)
  string(REGEX MATCH "\\(([^)]*)\\)" _ "${changelog_top}")
  if(NOT CMAKE_MATCH_1 STREQUAL debian_version)
    message(FATAL_ERROR "packaging/changelog starts with version "
            "'${CMAKE_MATCH_1}', the package is ${debian_version}: add its "
            "entry on top")
  endif()

  # The package's documents, as Debian keeps them.
  set(debian_docs ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
          DESTINATION ${debian_docs})
  if(GZIP_PROGRAM)
    set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
    add_custom_command(
      OUTPUT ${changelog_gz}
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${debian_changelog} > ${changelog_gz}
      DEPENDS ${debian_changelog}
      VERBATIM
    )
    add_custom_target(debian_changelog ALL DEPENDS ${changelog_gz})
    install(FILES ${changelog_gz} DESTINATION ${debian_docs})
  else()
    install(FILES ${debian_changelog} DESTINATION ${debian_docs}
            RENAME changelog.Debian)
  endif()
endif()
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "fitness_update-${PROJECT_VERSION}-win64")
  # The files at the top of the ZIP: unpacked to C:\fitness_update, the
  # program is C:\fitness_update\fitness_update.exe, as README.txt says.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(windows_files ${CMAKE_CURRENT_BINARY_DIR}/windows)
  add_custom_command(
    OUTPUT ${windows_files}/README.txt ${windows_files}/fitness_update.txt
           ${windows_files}/store.dat ${windows_files}/answers.txt
    COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${windows_files}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_texts.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/windows_texts.cmake
            ${PROJECT_SOURCE_DIR}/doc/README-windows.txt
            ${PROJECT_SOURCE_DIR}/doc/fitness_update.1
            ${PROJECT_SOURCE_DIR}/examples/store.dat
            ${PROJECT_SOURCE_DIR}/examples/answers.txt
    VERBATIM
  )
  add_custom_target(windows_texts ALL DEPENDS ${windows_files}/README.txt)
  install(FILES ${windows_files}/README.txt ${windows_files}/fitness_update.txt
          DESTINATION .)
  install(FILES ${windows_files}/store.dat ${windows_files}/answers.txt
          DESTINATION example)
endif()
include(CPack)

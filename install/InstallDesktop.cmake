# Runs at install time, after the program is in the prefix: registers it with the user's desktop.
# The desktop entry, the file types and the icons go into the user's data folder
# ($XDG_DATA_HOME, else ~/.local/share); an uninstall script beside the program removes all the
# install added and leaves the settings file and whatever the program wrote.
#
# Set by the project: ORBELIN_SOURCE_DIR, ORBELIN_BINARY_DIR, ORBELIN_ICON_SIZES.

set(data_home "$ENV{XDG_DATA_HOME}")
if(NOT IS_ABSOLUTE "${data_home}")
  if("$ENV{HOME}" STREQUAL "")
    message(FATAL_ERROR "Orbelin: neither XDG_DATA_HOME nor HOME is set; nowhere to register the program")
  endif()
  set(data_home "$ENV{HOME}/.local/share")
endif()

set(program "${CMAKE_INSTALL_PREFIX}/Orbelin")
# Inside the desktop entry's quotes these characters need escapes that launchers read differently.
if(program MATCHES "[\"`$\\\\\n]")
  message(FATAL_ERROR "Orbelin: the install folder '${CMAKE_INSTALL_PREFIX}' holds a quote, $ or backslash; choose another with --prefix")
endif()

# Quoted only where the desktop entry needs it: older launchers (xdg-open without a desktop
# environment) take the quotes for part of the path.
if(program MATCHES "[ \t'><~|&;*?#()]")
  set(ORBELIN_EXEC "\"${program}\"")
else()
  set(ORBELIN_EXEC "${program}")
endif()
set(staging "${ORBELIN_BINARY_DIR}/desktop")
set(ORBELIN_TRYEXEC "${program}")
configure_file("${ORBELIN_SOURCE_DIR}/install/orbelin.desktop.in" "${staging}/orbelin.desktop" @ONLY)

file(INSTALL "${staging}/orbelin.desktop" DESTINATION "${data_home}/applications")
file(INSTALL "${ORBELIN_SOURCE_DIR}/install/orbelin-mime.xml" DESTINATION "${data_home}/mime/packages"
     RENAME orbelin.xml)
foreach(size IN LISTS ORBELIN_ICON_SIZES)
  file(INSTALL "${ORBELIN_SOURCE_DIR}/install/icons/orbelin-${size}.png"
       DESTINATION "${data_home}/icons/hicolor/${size}x${size}/apps" RENAME orbelin.png)
endforeach()
file(INSTALL "${ORBELIN_SOURCE_DIR}/install/icons/orbelin.svg" DESTINATION "${data_home}/icons/hicolor/scalable/apps")

# The uninstall script lists every file installed so far, itself included.
set(uninstall "${CMAKE_INSTALL_PREFIX}/uninstall")
set(files ${CMAKE_INSTALL_MANIFEST_FILES} "${uninstall}")
list(REMOVE_DUPLICATES files)
set(quoted_files "")
foreach(file IN LISTS files)
  cmake_path(NORMAL_PATH file)
  string(REPLACE "'" "'\\''" quoted "${file}")
  list(APPEND quoted_files "  '${quoted}'")
endforeach()
list(JOIN quoted_files " \\\n" ORBELIN_INSTALLED_FILES)
file(READ "${ORBELIN_SOURCE_DIR}/install/update-databases.sh" ORBELIN_UPDATE_DATABASES)
string(REGEX REPLACE "^#![^\n]*\n(#[^\n]*\n)*" "" ORBELIN_UPDATE_DATABASES "${ORBELIN_UPDATE_DATABASES}")
string(REPLACE "'" "'\\''" ORBELIN_PREFIX "${CMAKE_INSTALL_PREFIX}")
string(REPLACE "'" "'\\''" ORBELIN_DATA_HOME "${data_home}")
configure_file("${ORBELIN_SOURCE_DIR}/install/uninstall.in" "${staging}/uninstall" @ONLY)
file(INSTALL "${staging}/uninstall" DESTINATION "${CMAKE_INSTALL_PREFIX}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# A staged install (DESTDIR) is for packaging: the desktop's databases are not this machine's then.
if("$ENV{DESTDIR}" STREQUAL "")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "ORBELIN_DATA_HOME=${data_home}"
                  sh "${ORBELIN_SOURCE_DIR}/install/update-databases.sh" COMMAND_ERROR_IS_FATAL ANY)
endif()

# Run at install time: copies into bin/ the DLLs that the programs and plugins
# load, directly or through one another, read off them with objdump and
# looked for in the dependency prefix. The system's own are not found there
# and stay out, as does the stand-in that only Wine needs.
#
# Set before: programs, plugins (files), dll_dirs (folders), objdump.

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${objdump}")

# CMake looks for the names in lower case, as Windows' file systems would
# match them; here the files keep their case (Qt6Core.dll), so the names left
# over are matched once more without case, and their own needs read in turn.
set(scanned ${programs} ${plugins})
set(to_scan ${programs} ${plugins})
set(found)
while(to_scan)
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${programs}
    LIBRARIES ${to_scan}
    DIRECTORIES ${dll_dirs}
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR unresolved)
  list(APPEND found ${resolved})
  set(to_scan)
  foreach(name IN LISTS unresolved)
    foreach(dir IN LISTS dll_dirs)
      file(GLOB candidates "${dir}/*.dll")
      foreach(candidate IN LISTS candidates)
        get_filename_component(file_name "${candidate}" NAME)
        string(TOLOWER "${file_name}" lower)
        list(FIND scanned "${candidate}" seen)
        if(lower STREQUAL name AND seen EQUAL -1)
          list(APPEND scanned "${candidate}")
          list(APPEND to_scan "${candidate}")
          list(APPEND found "${candidate}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endwhile()
list(REMOVE_DUPLICATES found)
file(INSTALL ${found} DESTINATION "${CMAKE_INSTALL_PREFIX}/bin")

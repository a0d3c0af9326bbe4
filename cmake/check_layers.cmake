# Checks the engine's layers: run with cmake -DROOT=<source tree> -P.
#
# Each engine folder has a rank, in the order below; a file may include
# engine headers of its own folder and of folders ranked before it, never
# after. The folders up to `estimate` form the core, which knows nothing of
# the image library; those after it make pixels. The front ends (window,
# batch command, settings, benchmark probes) see plain types only: no engine
# header they include, directly or through others, names the image library.
# Stops with a message naming the file and the include at the first fault.

cmake_minimum_required(VERSION 3.25)

set(layers text files job options plan estimate library threads color resample decode grid worker)
set(core_layers text files job options plan estimate)
set(front_ends ui cli app settings bench/probes)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: set -DROOT=<source tree>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# Stops the build with `text` on a line of its own.
function(refuse text)
  message(NOTICE "check_layers: ${text}")
  message(FATAL_ERROR "The engine's layers are broken.")
endfunction()

# The engine headers `file` includes, as paths below ROOT, in `out`.
function(engine_includes file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"engine/")
  set(found)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    list(APPEND found "${header}")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(names_image_library file out)
  file(STRINGS "${file}" hits REGEX "#[ \t]*include[ \t]*<vips/|vips::|VImage")
  if(hits)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE engine_files RELATIVE "${ROOT}" "${ROOT}/engine/*.h" "${ROOT}/engine/*.cpp")
foreach(relative IN LISTS engine_files)
  string(REGEX REPLACE "^engine/([^/]+)/.*" "\\1" folder "${relative}")
  if(folder STREQUAL relative)
    refuse("${relative} lies in no engine folder")
  endif()
  list(FIND layers "${folder}" rank)
  if(rank EQUAL -1)
    refuse("engine/${folder}/ has no place among the layers (${layers})")
  endif()
  engine_includes("${ROOT}/${relative}" headers)
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "^engine/([^/]+)/.*" "\\1" included_folder "${header}")
    list(FIND layers "${included_folder}" included_rank)
    if(included_rank GREATER rank)
      refuse("${relative} includes ${header}, a layer above engine/${folder}/")
    endif()
  endforeach()
  list(FIND core_layers "${folder}" core)
  if(NOT core EQUAL -1)
    names_image_library("${ROOT}/${relative}" image_library)
    if(image_library)
      refuse("${relative} is in the core but names the image library")
    endif()
  endif()
endforeach()

# Every engine header the front ends reach, followed through the headers.
set(pending)
foreach(front_end IN LISTS front_ends)
  file(GLOB_RECURSE sources "${ROOT}/${front_end}/*.h" "${ROOT}/${front_end}/*.cpp")
  foreach(source IN LISTS sources)
    engine_includes("${source}" headers)
    list(APPEND pending ${headers})
  endforeach()
endforeach()
set(seen)
while(pending)
  list(POP_FRONT pending header)
  if(header IN_LIST seen OR NOT header MATCHES "\\.h$")
    continue()
  endif()
  list(APPEND seen "${header}")
  if(NOT EXISTS "${ROOT}/${header}")
    continue()
  endif()
  names_image_library("${ROOT}/${header}" image_library)
  if(image_library)
    refuse("${header} names the image library, and the front ends include it")
  endif()
  engine_includes("${ROOT}/${header}" headers)
  list(APPEND pending ${headers})
endwhile()

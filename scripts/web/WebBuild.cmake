# The browser build's additions, included right after project() by the "web" preset
# (CMAKE_PROJECT_INCLUDE), so that the folders' own CMakeLists stay the same for both builds:
#
# - pkg-config looks only at the libraries scripts/web/deps.sh built for the browser;
# - `clinic` becomes a page: build/web/clinic.html with clinic.js, clinic.wasm and clinic.data
#   (every asset, preloaded into /assets), the page shell and its hooks (scripts/web/shell.html,
#   scripts/web/page.js), and beside them the web app manifest, its icons and the service worker
#   that keeps the files for offline play (scripts/web/offline.mjs); the program's frames come
#   from the page's event loop, one each animation frame (PlayFrames in
#   src/platform/sdl/DesktopLoop.h), so nothing blocks the page;
# - every other program (the test binaries, the synthesiser) runs under node and sees the real
#   file system.

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "scripts/web/WebBuild.cmake is for the browser build (cmake --preset web)")
endif()

set(CLINIC_WEB_PREFIX "${PROJECT_SOURCE_DIR}/.web-deps/prefix" CACHE PATH
    "The libraries built for the browser by scripts/web/deps.sh")
if(NOT EXISTS "${CLINIC_WEB_PREFIX}/.stamp")
  message(FATAL_ERROR "no browser libraries in ${CLINIC_WEB_PREFIX}: run bash scripts/web/deps.sh")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${CLINIC_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(_clinic_web_dir "${CMAKE_CURRENT_LIST_DIR}")

# The page's link options for the program target.
function(_clinic_web_page target)
  set(_shell "${_clinic_web_dir}/shell.html")
  set(_page "${_clinic_web_dir}/page.js")
  set(_source_assets "${PROJECT_SOURCE_DIR}/assets")
  set(_built_assets "${PROJECT_BINARY_DIR}/assets")
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  target_link_options(${target} PRIVATE
    "SHELL:--shell-file ${_shell}"
    "SHELL:--pre-js ${_page}"
    # Both asset roots land in /assets, the folder the asset store falls back to.
    "SHELL:--preload-file ${_source_assets}@/assets"
    "SHELL:--exclude-file ${_source_assets}/schema"
    "SHELL:--preload-file ${_built_assets}@/assets"
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    # The renderer needs no WebGL extension: enabling each one the browser has (emscripten's
    # default) took a seventh of the start on a phone's page.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    # emcc 3.1.6 fails to run its HTML minifier; the page is small as it is.
    -sMINIFY_HTML=0
    # The end of the program tells the page its status: main returning, or, after a run's last
    # frame, the run's end (src/app/Application.cpp).
    -sEXIT_RUNTIME=1)
  # The pictures, scenes and sounds are packaged when the program links.
  file(GLOB_RECURSE _assets CONFIGURE_DEPENDS "${_source_assets}/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_shell} ${_page} ${_assets})
  # Offline and installable: the manifest, its icons and the service worker beside the page,
  # written after every link (scripts/web/build.sh builds this target).
  find_program(_clinic_node node REQUIRED)
  add_custom_target(clinic_offline ALL
    COMMAND ${_clinic_node} ${_clinic_web_dir}/offline.mjs $<TARGET_FILE_DIR:${target}>
    COMMENT "Writing the service worker and the web app manifest"
    VERBATIM)
  add_dependencies(clinic_offline ${target})
  if(TARGET clinic_sounds)
    add_dependencies(${target} clinic_sounds)
  endif()
endfunction()

# Runs at the end of the top-level CMakeLists, when every target exists.
function(_clinic_web_finish)
  # emscripten compiles C++ without exception catching unless asked. The scene loader catches
  # the JSON parser's errors to report them (file, line, column), so it keeps catching here; the
  # rest of the code never catches, and stays without the cost. Every program links the runtime
  # that catching needs.
  if(TARGET platform_assets)
    target_compile_options(platform_assets PRIVATE -fexceptions)
  endif()
  set(_folders "${PROJECT_SOURCE_DIR}")
  while(_folders)
    list(POP_FRONT _folders _folder)
    get_property(_targets DIRECTORY "${_folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target IN LISTS _targets)
      get_target_property(_type ${_target} TYPE)
      if(NOT _type STREQUAL "EXECUTABLE")
        continue()
      endif()
      if(_target STREQUAL "clinic")
        _clinic_web_page(${_target})
        target_link_options(${_target} PRIVATE -fexceptions)
      else()
        target_link_options(${_target} PRIVATE -fexceptions -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
                                                  -sEXIT_RUNTIME=1)
      endif()
    endforeach()
    get_property(_below DIRECTORY "${_folder}" PROPERTY SUBDIRECTORIES)
    list(APPEND _folders ${_below})
  endwhile()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _clinic_web_finish)

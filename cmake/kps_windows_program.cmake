# Windows programs of the project (the driver's controls helper, the tests' Windows stand-ins),
# cross-compiled with MinGW-w64 and run under Wine. Each is linked statically, so Wine needs no
# MinGW DLL beside it.
find_program(KPS_MINGW_CXX_x86_64 x86_64-w64-mingw32-g++-posix)
if(NOT KPS_MINGW_CXX_x86_64)
  message(FATAL_ERROR "x86_64-w64-mingw32-g++-posix is missing: install the Debian package "
                      "g++-mingw-w64-x86-64-posix (scripts/install-deps)")
endif()
find_program(KPS_MINGW_CXX_i686 i686-w64-mingw32-g++-posix)
if(NOT KPS_MINGW_CXX_i686)
  message(FATAL_ERROR "i686-w64-mingw32-g++-posix is missing: install the Debian package "
                      "g++-mingw-w64-i686-posix (scripts/install-deps)")
endif()

# kps_windows_program(<output> ARCH x86_64|i686 [GUI] SOURCES <files>... [HEADERS <files>...]
#                     [LIBRARIES <names>...])
# Builds the executable <output> (an absolute path) from the sources of the current folder. GUI
# makes a windowed program (wWinMain); otherwise it is a console program (wmain). HEADERS are
# what the sources include, so that a change to one rebuilds the program.
function(kps_windows_program output)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "GUI" "ARCH" "SOURCES;HEADERS;LIBRARIES")
  set(compiler ${KPS_MINGW_CXX_${ARG_ARCH}})
  if(NOT compiler)
    message(FATAL_ERROR "kps_windows_program: ARCH must be x86_64 or i686, not ${ARG_ARCH}")
  endif()
  set(flags -std=c++23 -O2 -Wall -Wextra -Wno-missing-field-initializers -municode -DUNICODE
            -D_UNICODE -static -static-libgcc -static-libstdc++)
  if(KPS_WERROR)
    list(APPEND flags -Werror)
  endif()
  if(ARG_GUI)
    list(APPEND flags -mwindows)
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(TRANSFORM ARG_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(TRANSFORM ARG_LIBRARIES PREPEND -l)
  get_filename_component(folder ${output} DIRECTORY)
  get_filename_component(name ${output} NAME)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${compiler} ${flags} -o ${output} ${ARG_SOURCES} ${ARG_LIBRARIES}
    DEPENDS ${ARG_SOURCES} ${ARG_HEADERS}
    COMMENT "Cross-compiling ${name} (${ARG_ARCH} Windows)"
    VERBATIM)
endfunction()

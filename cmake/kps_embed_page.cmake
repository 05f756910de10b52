# kps_embed_page(<library> DIST <folder> FUNCTION <qualified-name> [DEPENDS <targets>...])
# Defines the static library <library> holding every file of <folder> as a Brotli-compressed
# asset table, returned by `std::span<const kps::platform::EmbeddedAsset> <qualified-name>()`.
# The table is regenerated on every build but rewritten only when the folder's files changed.
function(kps_embed_page library)
  cmake_parse_arguments(ARG "" "DIST;FUNCTION" "DEPENDS" ${ARGN})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${library}.cpp)
  add_custom_target(${library}_generate
    COMMAND kps-embed-page ${ARG_DIST} ${generated} ${ARG_FUNCTION}
    BYPRODUCTS ${generated}
    VERBATIM)
  if(ARG_DEPENDS)
    add_dependencies(${library}_generate ${ARG_DEPENDS})
  endif()
  add_library(${library} STATIC ${generated})
  add_dependencies(${library} ${library}_generate)
  target_link_libraries(${library} PUBLIC kps_platform)
endfunction()

# kps_npm_modules(<target> <folder> <what>): installs the npm modules of <folder> from its
# committed lockfile, as part of every build. npm writes node_modules/.package-lock.json, so the
# install runs again only when the lockfile changes. <what> names them in the build's output.
find_program(KPS_NPM npm REQUIRED)

function(kps_npm_modules target folder what)
  add_custom_command(
    OUTPUT ${folder}/node_modules/.package-lock.json
    COMMAND ${KPS_NPM} ci --no-audit --no-fund --loglevel=error
    DEPENDS ${folder}/package.json ${folder}/package-lock.json
    WORKING_DIRECTORY ${folder}
    COMMENT "Installing ${what} npm modules"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${folder}/node_modules/.package-lock.json)
endfunction()

# Ruffle, the Flash Player emulator that the launcher serves to the game's pages. Its web build
# (ruffle.js, the core.ruffle.*.js chunks it loads and their *.wasm modules) and its two licences
# are copied to <runtime output folder>/flashplayer/, beside every launcher and test program.
#
# Sets, when LAUNCHER_FLASH_PLAYER is ON:
#   LAUNCHER_FLASH_PLAYER_VERSION   Ruffle's version
#   LAUNCHER_FLASH_PLAYER_FILES     the served files' names (ruffle.js first), without the licences
#   LAUNCHER_FLASH_PLAYER_LICENSES  LICENSE_APACHE;LICENSE_MIT
#   LAUNCHER_FLASH_PLAYER_DIR       the build tree's flashplayer/ folder
#   LAUNCHER_FLASH_PLAYER_SOURCE    the unpacked copy they come from
# and the target launcher_flashplayer, which copies them.

option(LAUNCHER_FLASH_PLAYER "Play the game's Flash content with Ruffle, served from flashplayer/ beside the launcher" ON)
set(LAUNCHER_RUFFLE_DIR "" CACHE PATH
    "Unpacked copy of Ruffle's web build (ruffle.js, core.ruffle.*.js, *.wasm, LICENSE_APACHE, LICENSE_MIT; empty: fetched from the npm registry into the build folder)")

function(launcher_flash_player)
    set(flash_player_out ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/flashplayer)
    if(NOT LAUNCHER_FLASH_PLAYER)
        # A build folder switched off keeps no files of an earlier configuration.
        file(REMOVE_RECURSE ${flash_player_out})
        return()
    endif()

    # The version is pinned, with the tarball's integrity, in the fetch script alone.
    set(fetch_script ${CMAKE_SOURCE_DIR}/scripts/fetch-ruffle.sh)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fetch_script})
    file(STRINGS ${fetch_script} pinned_version REGEX "^ruffle_version=")
    string(REGEX REPLACE "^ruffle_version=" "" pinned_version "${pinned_version}")
    if(NOT pinned_version MATCHES "^[0-9][0-9A-Za-z.+-]*$")
        message(FATAL_ERROR "No Ruffle version pinned in ${fetch_script}")
    endif()

    if(LAUNCHER_RUFFLE_DIR STREQUAL "")
        set(source ${CMAKE_BINARY_DIR}/ruffle-${pinned_version})
        # Leaves a complete copy alone (quickly, without a download); fetches and checks it otherwise.
        find_program(LAUNCHER_BASH bash REQUIRED)
        execute_process(COMMAND ${LAUNCHER_BASH} ${fetch_script} ${source} RESULT_VARIABLE fetched)
        if(NOT fetched EQUAL 0)
            message(FATAL_ERROR "Ruffle ${pinned_version} could not be fetched (see above). For a build without "
                                "the npm registry, name an unpacked copy with -DLAUNCHER_RUFFLE_DIR=<folder> "
                                "(scripts/fetch-ruffle.sh <folder> makes one); -DLAUNCHER_FLASH_PLAYER=OFF builds "
                                "without Flash support.")
        endif()
    else()
        get_filename_component(source "${LAUNCHER_RUFFLE_DIR}" ABSOLUTE)
        if(NOT IS_DIRECTORY ${source})
            message(FATAL_ERROR "LAUNCHER_RUFFLE_DIR: ${source} is no folder")
        endif()
    endif()

    file(GLOB chunks RELATIVE ${source} CONFIGURE_DEPENDS ${source}/core.ruffle.*.js)
    file(GLOB modules RELATIVE ${source} CONFIGURE_DEPENDS ${source}/*.wasm)
    list(SORT chunks)
    list(SORT modules)
    set(missing "")
    foreach(name ruffle.js LICENSE_APACHE LICENSE_MIT)
        if(NOT EXISTS ${source}/${name})
            list(APPEND missing ${name})
        endif()
    endforeach()
    if(NOT chunks)
        list(APPEND missing "core.ruffle.*.js")
    endif()
    if(NOT modules)
        list(APPEND missing "*.wasm")
    endif()
    # The version: VERSION as fetch-ruffle.sh writes it, or package.json of npm's tarball.
    if(EXISTS ${source}/VERSION)
        set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source}/VERSION)
        file(STRINGS ${source}/VERSION version LIMIT_COUNT 1)
    elseif(EXISTS ${source}/package.json)
        set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source}/package.json)
        file(READ ${source}/package.json package_json)
        string(REGEX MATCH "\"version\"[ \t\r\n]*:[ \t\r\n]*\"([^\"]*)\"" version_entry "${package_json}")
        set(version "${CMAKE_MATCH_1}")
    else()
        set(version "")
    endif()
    if(NOT version MATCHES "^[0-9][0-9A-Za-z.+-]*$")
        list(APPEND missing "VERSION (or package.json with the version)")
    endif()
    if(missing)
        list(JOIN missing ", " missing)
        message(FATAL_ERROR "${source} is no usable copy of Ruffle's web build: ${missing} missing")
    endif()
    if(NOT version STREQUAL pinned_version)
        message(WARNING "${source} holds Ruffle ${version}; this source tree is tested with ${pinned_version}")
    endif()

    set(served ruffle.js ${chunks} ${modules})
    set(licenses LICENSE_APACHE LICENSE_MIT)
    foreach(name ${served})
        # The names go into a C string and into addresses as they are.
        if(NOT name MATCHES "^[A-Za-z0-9][A-Za-z0-9._-]*$")
            message(FATAL_ERROR "${source}/${name}: a name the launcher would not serve")
        endif()
    endforeach()

    # Files of another version left in the build tree's folder go, so that it holds what is served.
    file(GLOB present RELATIVE ${flash_player_out} ${flash_player_out}/*)
    foreach(name ${present})
        if(NOT name IN_LIST served AND NOT name IN_LIST licenses)
            file(REMOVE_RECURSE ${flash_player_out}/${name})
        endif()
    endforeach()

    set(copies "")
    foreach(name ${served} ${licenses})
        add_custom_command(OUTPUT ${flash_player_out}/${name}
            COMMAND ${CMAKE_COMMAND} -E copy ${source}/${name} ${flash_player_out}/${name}
            DEPENDS ${source}/${name}
            COMMENT "Copying ${name} to flashplayer/"
            VERBATIM)
        list(APPEND copies ${flash_player_out}/${name})
    endforeach()
    add_custom_target(launcher_flashplayer ALL DEPENDS ${copies})

    set(LAUNCHER_FLASH_PLAYER_VERSION ${version} PARENT_SCOPE)
    set(LAUNCHER_FLASH_PLAYER_FILES ${served} PARENT_SCOPE)
    set(LAUNCHER_FLASH_PLAYER_LICENSES ${licenses} PARENT_SCOPE)
    set(LAUNCHER_FLASH_PLAYER_DIR ${flash_player_out} PARENT_SCOPE)
    set(LAUNCHER_FLASH_PLAYER_SOURCE ${source} PARENT_SCOPE)
    message(STATUS "Flash Player: Ruffle ${version} from ${source}")
endfunction()
launcher_flash_player()

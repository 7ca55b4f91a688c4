# The maker's package repository as the Debian package names it to apt: the maker's public key
# for /usr/share/keyrings/ and a deb822 source (suite stable, component main) that trusts only
# that key for that address.
#
# launcher_apt_source(<uri> <key file> <package> <output folder>)
# Checks the address and the key and writes <output folder>/<package>-archive-keyring.gpg (the key
# as a binary OpenPGP keyring) and <output folder>/<package>.sources. Stops the configuration
# with a message naming what is wrong. The address must be https; plain http is taken only for a
# loopback address, which is what a test serves its repository on.
#
# Also runs as a script, for the tests:
#   cmake -DURI=<uri> -DKEY=<key file> -DPACKAGE=<package> -DOUTPUT=<folder> -P LauncherAptSource.cmake

function(launcher_apt_source uri key package output)
    set(where "LAUNCHER_APT_URI")
    if(uri MATCHES "^https://")
    elseif(uri MATCHES "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])(:[0-9]+)?(/|$)")
        # A test's own server on this machine.
    elseif(uri MATCHES "^http://")
        message(FATAL_ERROR "${where}: \"${uri}\" is plain http; the repository must be served over https "
                            "(http only for a loopback test address such as http://127.0.0.1:8080/)")
    else()
        message(FATAL_ERROR "${where}: \"${uri}\" is no repository address; give an https:// address")
    endif()
    # Host (name, IPv4 or [IPv6]), optional port, optional path; nothing that would break the
    # deb822 line or the URI (blanks, quotes, query, fragment, user information).
    if(NOT uri MATCHES "^https?://([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])(:[0-9]+)?(/[A-Za-z0-9._~%/+-]*)?$")
        message(FATAL_ERROR "${where}: \"${uri}\" is not a usable repository address (https://host[:port]/path, "
                            "no blanks, user, query or fragment)")
    endif()

    set(where "LAUNCHER_APT_KEY")
    if(NOT IS_ABSOLUTE "${key}")
        message(FATAL_ERROR "${where}: \"${key}\" must be an absolute path to the maker's public key")
    endif()
    if(NOT EXISTS "${key}" OR IS_DIRECTORY "${key}")
        message(FATAL_ERROR "${where}: no key file at \"${key}\"")
    endif()
    find_program(LAUNCHER_GPG gpg)
    if(NOT LAUNCHER_GPG)
        message(FATAL_ERROR "${where}: gpg is needed to check the key (scripts/install-deps.sh installs it)")
    endif()
    # A keyring of its own, so that the builder's keys are neither read nor changed.
    set(home "${output}/gnupg")
    file(REMOVE_RECURSE "${home}")
    file(MAKE_DIRECTORY "${home}")
    file(CHMOD "${home}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    execute_process(COMMAND ${LAUNCHER_GPG} --homedir "${home}" --batch --no-tty --quiet --with-colons
                            --import-options show-only --import "${key}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
    if(listing MATCHES "(^|\n)(sec|ssb):")
        file(REMOVE_RECURSE "${home}")
        message(FATAL_ERROR "${where}: \"${key}\" holds a secret key; give the public key only "
                            "(gpg --export KEYID), the secret key never goes into a build")
    endif()
    if(NOT status EQUAL 0 OR NOT listing MATCHES "(^|\n)pub:")
        file(REMOVE_RECURSE "${home}")
        string(REGEX REPLACE "gpg: [^\n]*(created|trustdb)[^\n]*\n?" "" errors "${errors}")
        string(STRIP "${errors}" errors)
        message(FATAL_ERROR "${where}: \"${key}\" holds no OpenPGP public key (${errors})")
    endif()
    # The key as apt reads it best: a binary keyring, whatever form it came in.
    set(keyring "${output}/${package}-archive-keyring.gpg")
    execute_process(COMMAND ${LAUNCHER_GPG} --homedir "${home}" --batch --no-tty --quiet --import "${key}"
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(status EQUAL 0)
        execute_process(COMMAND ${LAUNCHER_GPG} --homedir "${home}" --batch --no-tty --export
                                --export-options export-minimal --output "${keyring}.new"
                        RESULT_VARIABLE status ERROR_VARIABLE errors)
    endif()
    file(REMOVE_RECURSE "${home}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${where}: gpg could not read \"${key}\": ${errors}")
    endif()
    file(RENAME "${keyring}.new" "${keyring}")
    file(CHMOD "${keyring}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

    file(WRITE "${output}/${package}.sources"
"Types: deb
URIs: ${uri}
Suites: stable
Components: main
Signed-By: /usr/share/keyrings/${package}-archive-keyring.gpg
")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    file(MAKE_DIRECTORY "${OUTPUT}")
    launcher_apt_source("${URI}" "${KEY}" "${PACKAGE}" "${OUTPUT}")
endif()

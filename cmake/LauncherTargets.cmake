# Helpers shared by the launcher, the demo launcher and the tests.

set(LAUNCHER_WARNING_FLAGS -Wall -Wextra)

# launcher_add_config_resources(<target> <config dir>)
# Compiles <config dir>/GameConfig.xml and BrowserConfig.xml under :/ConfigResources/ConfigFiles/
# and <config dir>/icons_256.ico (when present) as :/icons_256.ico into <target>, stored uncompressed.
function(launcher_add_config_resources target config_dir)
    get_filename_component(dir "${config_dir}" ABSOLUTE)
    set(qrc "${CMAKE_CURRENT_BINARY_DIR}/${target}_config.qrc")
    set(content "<RCC>\n  <qresource prefix=\"/ConfigResources/ConfigFiles\">\n")
    foreach(f GameConfig.xml BrowserConfig.xml)
        if(EXISTS "${dir}/${f}")
            string(APPEND content "    <file alias=\"${f}\">${dir}/${f}</file>\n")
        endif()
    endforeach()
    string(APPEND content "  </qresource>\n")
    if(EXISTS "${dir}/icons_256.ico")
        string(APPEND content "  <qresource prefix=\"/\">\n    <file alias=\"icons_256.ico\">${dir}/icons_256.ico</file>\n  </qresource>\n")
    endif()
    string(APPEND content "</RCC>\n")
    file(GENERATE OUTPUT "${qrc}" CONTENT "${content}")
    set_source_files_properties("${qrc}" PROPERTIES AUTORCC_OPTIONS "-no-compress" GENERATED TRUE)
    target_sources(${target} PRIVATE "${qrc}")
endfunction()

# launcher_add_executable(<name> <config dir>)
# A launcher program: main plus the core library plus its own configuration files.
function(launcher_add_executable name config_dir)
    add_executable(${name} ${LAUNCHER_SOURCE_ROOT}/app/main.cpp)
    target_link_libraries(${name} PRIVATE launcher_core)
    target_compile_options(${name} PRIVATE ${LAUNCHER_WARNING_FLAGS})
    launcher_add_config_resources(${name} "${config_dir}")
    add_dependencies(${name} launcher_translations)
endfunction()

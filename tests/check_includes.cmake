# Fails when a file includes from a layer above its own. The layers, lowest first:
# model/formats (the core), view, panels, app; tools/ and bench/ stand on the core and the view.
# Run as: cmake -DROOT=<source dir> -P check_includes.cmake
if(NOT ROOT)
    message(FATAL_ERROR "ROOT is not set")
endif()

# directory -> the top-level directories its files must not include from
set(forbidden_model app view panels)
set(forbidden_formats app view panels)
set(forbidden_view app panels)
set(forbidden_panels app)
set(forbidden_tools app)
set(forbidden_bench app)

set(found "")
foreach(dir model formats view panels tools bench)
    file(GLOB_RECURSE files LIST_DIRECTORIES false
        ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.hpp ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.cc)
    foreach(path ${files})
        file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line ${lines})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" included "${line}")
            # A path that climbs out with ../ is judged by where it lands.
            string(REGEX REPLACE "^(\\.\\./)+" "" included "${included}")
            foreach(layer ${forbidden_${dir}})
                if(included MATCHES "^${layer}/")
                    file(RELATIVE_PATH rel ${ROOT} ${path})
                    list(APPEND found "${rel}: ${line}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "Includes against the direction core <- view <- panels <- app:\n  ${text}")
endif()

# Shared by the benchmark programs under bench/: builds one program from bench/<dir>/<source>
# against a Release build of Polyvane's libraries (POLYVANE_BUILD, for example build-bench).
# polyvane_bench(NAME SOURCE CORE) links the core library only; polyvane_bench(NAME SOURCE VIEW)
# links the view library and the GL stack as well.
set(CMAKE_CXX_STANDARD 17)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)  # the core inflates compressed VTK XML arrays
get_filename_component(polyvane_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(polyvane_bench name source layer)
    add_executable(${name} ${source})
    target_include_directories(${name} PRIVATE ${polyvane_root})
    if(layer STREQUAL "VIEW")
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        find_package(Qt5 5.15 REQUIRED COMPONENTS Widgets OpenGL PrintSupport Svg)
        find_package(OpenGL REQUIRED)
        find_library(GL2PS_LIBRARY gl2ps REQUIRED)
        target_link_libraries(${name} PRIVATE
            ${POLYVANE_BUILD}/app/libpolyvane_view.a ${POLYVANE_BUILD}/libpolyvane_core.a
            Qt5::Widgets Qt5::OpenGL Qt5::PrintSupport Qt5::Svg OpenGL::GL OpenGL::GLU
            ${GL2PS_LIBRARY} Threads::Threads ZLIB::ZLIB)
    else()
        find_package(Qt5 5.15 REQUIRED COMPONENTS Core)
        target_link_libraries(${name} PRIVATE
            ${POLYVANE_BUILD}/libpolyvane_core.a Qt5::Core Threads::Threads ZLIB::ZLIB)
    endif()
endfunction()

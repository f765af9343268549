# Every source below the current folder, except a program's main.cpp.
macro(kestrun_find_sources)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
endmacro()

# Makes the current folder the static library kestrun_<name>, without Qt.
function(kestrun_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" LINKS)
    kestrun_find_sources()
    add_library(kestrun_${name} STATIC ${sources})
    target_link_libraries(kestrun_${name} PUBLIC ${arg_LINKS})
endfunction()

# Makes the current folder the static library kestrun_<name> and the QML module Kestrun.<Name>.
function(kestrun_module Name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" LINKS)
    string(TOLOWER kestrun_${Name} target)

    kestrun_find_sources()
    file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.qml)
    foreach(file IN LISTS qml_files)
        cmake_path(GET file FILENAME alias)
        file(STRINGS ${file} singleton REGEX "^pragma Singleton")
        set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${alias})
        if(singleton)
            set_source_files_properties(${file} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
        endif()
    endforeach()

    qt_add_library(${target} STATIC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
    qt_add_qml_module(${target}
        URI Kestrun.${Name}
        VERSION 1.0
        RESOURCE_PREFIX /qml
        OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/Kestrun/${Name}
        NO_LINT
        SOURCES ${sources}
        QML_FILES ${qml_files})
    target_link_libraries(${target} PUBLIC Qt6::Quick ${arg_LINKS})

    # Qt's type registrar includes each header by its bare name.
    foreach(file IN LISTS sources)
        cmake_path(GET file PARENT_PATH folder)
        target_include_directories(${target} PRIVATE ${folder})
    endforeach()
endfunction()

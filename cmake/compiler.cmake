set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# GCC reports the linkage of every coroutine frame that a unity build pulls in.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-subobject-linkage)
# GCC 12 sees an overlap that cannot be in `"text" + std::string`.
add_compile_options(-Wno-restrict)
# Qt asks for -fPIC, under which GCC would not inline one of our functions into another.
add_compile_options(-fno-semantic-interposition)
if(DEFINED ENV{CI})
    set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
endif()

set(KESTRUN_SANITIZERS "" CACHE STRING "Value of -fsanitize=, if any")
if(KESTRUN_SANITIZERS)
    add_compile_options(-fsanitize=${KESTRUN_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${KESTRUN_SANITIZERS})
endif()

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

# glyphmark_add_library(NAME <folder> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
#
# Makes the static library of the calling folder from every .cpp and .h in it
# (a main.cpp excepted), so adding a class needs no edit here. Call it from
# <folder>/CMakeLists.txt with NAME equal to the folder's name.
#
# Includes keep the form "folder/File.h", but a library exposes only its own
# folder: ${CMAKE_BINARY_DIR}/include/<folder>/<folder> is a symbolic link to
# the source folder and ${CMAKE_BINARY_DIR}/include/<folder> is the library's
# include path. A folder therefore sees exactly the folders it links, and a
# lower folder that includes a higher one fails to compile ("No such file").
#
# DEPS: libraries the folder's headers need, passed on to its users (the
# folders below it, and Qt or third-party libraries its headers include).
# PRIVATE_DEPS: libraries only its sources use.
function(glyphmark_add_library)
    cmake_parse_arguments(GL "" "NAME" "DEPS;PRIVATE_DEPS" ${ARGN})
    if(NOT GL_NAME)
        message(FATAL_ERROR "glyphmark_add_library: NAME is required")
    endif()
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    if(NOT folder STREQUAL GL_NAME)
        message(FATAL_ERROR "glyphmark_add_library(NAME ${GL_NAME}) called from folder ${folder}: "
                            "the library is named after its folder")
    endif()

    file(GLOB sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    add_library(${GL_NAME} STATIC ${sources})

    set(root ${CMAKE_BINARY_DIR}/include/${GL_NAME})
    set(link ${root}/${GL_NAME})
    file(MAKE_DIRECTORY ${root})
    # A copy would go stale on the first edit; only a link keeps the sources live.
    if(IS_SYMLINK ${link})
        file(READ_SYMLINK ${link} current)
        if(NOT current STREQUAL CMAKE_CURRENT_SOURCE_DIR)
            file(REMOVE ${link})
        endif()
    elseif(EXISTS ${link})
        message(FATAL_ERROR "${link} exists and is not a symbolic link; remove it and configure again")
    endif()
    if(NOT EXISTS ${link})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${link} SYMBOLIC RESULT failed)
        if(failed)
            message(FATAL_ERROR "cannot link ${link} to ${CMAKE_CURRENT_SOURCE_DIR}: ${failed}")
        endif()
    endif()

    target_include_directories(${GL_NAME} PUBLIC ${root})
    if(GL_DEPS)
        target_link_libraries(${GL_NAME} PUBLIC ${GL_DEPS})
    endif()
    if(GL_PRIVATE_DEPS)
        target_link_libraries(${GL_NAME} PRIVATE ${GL_PRIVATE_DEPS})
    endif()
endfunction()

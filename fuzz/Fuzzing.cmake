# libFuzzer targets (fuzz/). Configure a build of their own with clang:
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DGLYPHMARK_FUZZ=ON
# Everything in that build is compiled with coverage for the fuzzer and with
# AddressSanitizer and UndefinedBehaviorSanitizer; any report ends the run.
# A compiler without libFuzzer skips the targets and builds the rest as usual.
option(GLYPHMARK_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)
set(GLYPHMARK_FUZZING OFF)
if(GLYPHMARK_FUZZ)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
    check_cxx_source_compiles([[
        #include <cstddef>
        #include <cstdint>
        extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
    ]] GLYPHMARK_HAS_LIBFUZZER)
    unset(CMAKE_REQUIRED_FLAGS)
    if(GLYPHMARK_HAS_LIBFUZZER)
        add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer)
        add_link_options(-fsanitize=address,undefined)
        set(GLYPHMARK_FUZZING ON)
    else()
        message(STATUS "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} has no libFuzzer: fuzz targets skipped")
    endif()
endif()

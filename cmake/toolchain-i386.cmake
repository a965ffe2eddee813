# 32-bit x86 build on a 64-bit Debian host with the multiarch :i386 packages:
#   cmake -S . -B build-i386 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i386.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# Libraries and CMake packages of the i386 multiarch tree only; programs (moc, uic) from the host.
set(CMAKE_PREFIX_PATH /usr/lib/i386-linux-gnu/cmake)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# Some kernels run no 32-bit code (no IA-32 emulation); the tests then run under qemu's user
# mode. The i386 loader is itself a 32-bit program, so starting it tells which case this is.
execute_process(COMMAND /lib/ld-linux.so.2 --version RESULT_VARIABLE kemu_i386_native
                OUTPUT_QUIET ERROR_QUIET)
if(NOT kemu_i386_native EQUAL 0)
  find_program(KEMU_QEMU_I386 qemu-i386)
  if(NOT KEMU_QEMU_I386)
    message(FATAL_ERROR "This machine does not run 32-bit programs and qemu-i386 (package "
                        "qemu-user) is missing.")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KEMU_QEMU_I386})
endif()

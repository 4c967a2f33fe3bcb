# The script compiler's benchmark compiles with Lua 5.4's own compiler beside it.
quorvel_link_module(bench_script_compiler ENGINE)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
target_link_libraries(bench_script_compiler PRIVATE PkgConfig::LUA54)

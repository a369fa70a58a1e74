# Every test keeps what it and the desktop services it starts write for the user (caches, settings, runtime
# sockets, Python's byte code) inside the build tree, where nothing of the user's own is touched.
set(test_home ${CMAKE_BINARY_DIR}/test-home)
foreach(dir cache config data state runtime pycache)
    file(MAKE_DIRECTORY ${test_home}/${dir})
endforeach()
file(CHMOD ${test_home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(test_home_environment XDG_CACHE_HOME=${test_home}/cache XDG_CONFIG_HOME=${test_home}/config
    XDG_DATA_HOME=${test_home}/data XDG_STATE_HOME=${test_home}/state XDG_RUNTIME_DIR=${test_home}/runtime
    PYTHONPYCACHEPREFIX=${test_home}/pycache)

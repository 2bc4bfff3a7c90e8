#pragma once
// Paths of the clone and the build folder that a program names: its sources' folders, the parser agent, a script.
// Each program that names one gets it from a small unit CMake writes for it (kvz_build_paths in cmake/kvz.cmake),
// and reads it as the macro of the same name without the prefix (KVZ_SOURCE_DIR reads kvz_path_KVZ_SOURCE_DIR).
// Only that unit holds the clone's folder, so the program's other units are the same in every clone.

extern const char* const kvz_path_KVZ_SOURCE_DIR;
extern const char* const kvz_path_KVZ_TESTS_DIR;
extern const char* const kvz_path_KVZ_ARCHITECTURE_DOC;
extern const char* const kvz_path_KVZ_INSTALLER_RESOURCES;
extern const char* const kvz_path_KVZ_PARSERAGENT;
extern const char* const kvz_path_KVZ_ORA2PG_CORPUS;
extern const char* const kvz_path_KVZ_ORA2PG_UNITS;
extern const char* const kvz_path_KVZ_ORA2PG_BODY;
extern const char* const kvz_path_KVZ_BODY_CLASSES;
extern const char* const kvz_path_KVZ_MKARCHIVE;
extern const char* const kvz_path_KVZ_PYTHON3;
extern const char* const kvz_path_KVZ_TEST_RUNNER;
extern const char* const kvz_path_KVZ_MODAL_WATCH_PROBE;
extern const char* const kvz_path_KVZ_MODAL_WATCH_FRAMEWORK_PROBE;

# The four-part version text of the programs ("1.4.0.0"), in a generated header dksversion.h
# that every target linking dks_version can include.
set(DKS_RZK_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
configure_file(${CMAKE_CURRENT_LIST_DIR}/dksversion.h.in ${CMAKE_BINARY_DIR}/generated/dksversion.h @ONLY)
add_library(dks_version INTERFACE)
target_include_directories(dks_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

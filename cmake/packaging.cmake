# Install rules and the Debian package (cpack -G DEB in the build folder):
# dks-rzk_<version>-<revision>_amd64.deb with the programs, the desktop entry, the icon in the hicolor
# theme, the AppStream metainfo and the licence; dependencies found by dpkg-shlibdeps.
include(GNUInstallDirs)

set(DKS_APP_ID "ru.xelbrotan.dks_rzk")
set(DKS_PACKAGE_MAINTAINER "Xelbro-Tan DKS_RZK maintainers <dks-rzk@xelbro-tan.ru>" CACHE STRING
    "Maintainer of the Debian package: a name and a mail address that reaches someone")
set(DKS_PACKAGE_CONTACT ${DKS_PACKAGE_MAINTAINER})
# The Debian revision of the package (the upstream version is the program's).
set(DKS_PACKAGE_REVISION 1)
set(DKS_PACKAGE_VERSION "${DKS_RZK_VERSION_TEXT}-${DKS_PACKAGE_REVISION}")
set(DKS_HOMEPAGE "https://xelbro-tan.ru/dks-rzk" CACHE STRING "The project's home page")
# The day of the build (SOURCE_DATE_EPOCH when set, for reproducible packages): the AppStream
# release date and the changelog's entry.
string(TIMESTAMP DKS_BUILD_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP DKS_BUILD_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(DKS_ICON_SIZES 16 22 24 32 48 64 128 256)

set(DKS_PROGRAMS)
foreach(program dks-rzk dks-rzk-cli dks-rzk-sim)
  if(TARGET ${program})
    list(APPEND DKS_PROGRAMS ${program})
  endif()
endforeach()
install(TARGETS ${DKS_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The machine-readable copyright and the gzipped changelog (no time stamp in the gzip header).
set(DKS_DOC_OUT ${CMAKE_BINARY_DIR}/packaging/doc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${DKS_DOC_OUT}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in ${DKS_DOC_OUT}/changelog.Debian @ONLY)
find_program(DKS_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${DKS_DOC_OUT}/changelog.Debian.gz
  COMMAND ${DKS_GZIP} -9nkf ${DKS_DOC_OUT}/changelog.Debian
  DEPENDS ${DKS_DOC_OUT}/changelog.Debian
  COMMENT "Compressing the Debian changelog")
add_custom_target(dks-package-doc ALL DEPENDS ${DKS_DOC_OUT}/changelog.Debian.gz)
install(FILES ${DKS_DOC_OUT}/copyright ${DKS_DOC_OUT}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dks-rzk)

# The desktop entry, the metainfo and the icon (its theme PNG sizes rendered from the SVG at
# build time) are made in every build; they are installed with the window program only.
set(DKS_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(DKS_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(DKS_APP_ICON ${PROJECT_SOURCE_DIR}/resources/icons/app.svg)
configure_file(${DKS_PACKAGING_DIR}/dks-rzk.desktop.in ${DKS_PACKAGING_OUT}/${DKS_APP_ID}.desktop @ONLY)
configure_file(${DKS_PACKAGING_DIR}/dks-rzk.metainfo.xml.in ${DKS_PACKAGING_OUT}/${DKS_APP_ID}.metainfo.xml @ONLY)

find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
add_executable(dks-iconrender ${DKS_PACKAGING_DIR}/iconrender/iconrender.cpp)
target_link_libraries(dks-iconrender PRIVATE Qt6::Gui Qt6::Svg dks_options)
set(DKS_ICON_PNGS)
foreach(size IN LISTS DKS_ICON_SIZES)
  set(png_dir ${DKS_PACKAGING_OUT}/icons/hicolor/${size}x${size}/apps)
  set(png ${png_dir}/${DKS_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
    COMMAND dks-iconrender ${DKS_APP_ICON} ${png} ${size}
    DEPENDS dks-iconrender ${DKS_APP_ICON}
    COMMENT "Rendering the application icon at ${size}x${size}")
  list(APPEND DKS_ICON_PNGS ${png})
endforeach()
add_custom_target(dks-app-icons ALL DEPENDS ${DKS_ICON_PNGS})

if(TARGET dks-rzk)
  install(FILES ${DKS_PACKAGING_OUT}/${DKS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${DKS_PACKAGING_OUT}/${DKS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${DKS_APP_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${DKS_APP_ID}.svg)
  foreach(size IN LISTS DKS_ICON_SIZES)
    install(FILES ${DKS_PACKAGING_OUT}/icons/hicolor/${size}x${size}/apps/${DKS_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dks-rzk)
set(CPACK_PACKAGE_VERSION ${DKS_RZK_VERSION_TEXT})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DKS_PACKAGE_REVISION})
set(CPACK_PACKAGE_CONTACT ${DKS_PACKAGE_CONTACT})
set(CPACK_PACKAGE_VENDOR "Xelbro-Tan")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service program for RZK heating-temperature regulators")
set(CPACK_PACKAGE_DESCRIPTION
  "DKS_RZK configures, reads and maintains the seven models of RZK\n"
  "heating-temperature regulators as a Modbus master (RTU or ASCII over a serial\n"
  "port, a modem or TCP/IP). The package holds the program dks-rzk, the\n"
  "command-line front end dks-rzk-cli and the regulator simulator dks-rzk-sim.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Russian texts of Qt's own buttons and a font with Cyrillic letters.
# xdg-open shows a written report with the desktop's program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DKS_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# Builds the package from this build folder and checks its contents and metadata.
if(DKS_BUILD_TESTS)
  string(JOIN " " DKS_ICON_SIZE_WORDS ${DKS_ICON_SIZES})
  add_test(NAME package_deb
    COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/check-deb.sh ${CMAKE_BINARY_DIR} ${DKS_PACKAGE_VERSION} ${DKS_APP_ID}
            "${DKS_ICON_SIZE_WORDS}" ${DKS_PROGRAMS})
  set_tests_properties(package_deb PROPERTIES TIMEOUT 600)
endif()

# The Debian package: `cpack -G DEB` in the build folder (scripts/package) writes
# karuneda_VERSION_ARCH.deb. Layout, for the installation prefix /usr:
#   /usr/lib/karuneda/bin/   karuneda, krbtool, krbtool-report, karuneda-server
#   /usr/lib/karuneda/ENV -> /etc/karuneda   (the programs read ../ENV/KRB.INI)
#   /etc/karuneda/KRB.INI    the machine's configuration (a conffile), its folders in
#                            each user's home
#   /usr/bin/karuneda        starts the program, preparing the user's folders first
#   /usr/bin/krbtool, /usr/bin/karuneda-server -> the programs in /usr/lib/karuneda/bin
#   the desktop entry and the icon under /usr/share
set(KARUNEDA_PACKAGE_PREFIX /usr)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(links ${CMAKE_BINARY_DIR}/packaging-links)

install(TARGETS karuneda krbtool krbtool-report karuneda-server
        RUNTIME DESTINATION lib/karuneda/bin)
install(PROGRAMS ${packaging}/karuneda.sh DESTINATION bin RENAME karuneda)
install(FILES ${packaging}/KRB.INI DESTINATION /etc/karuneda)
install(FILES ${packaging}/karuneda.desktop DESTINATION share/applications)
install(FILES ${packaging}/karuneda.svg DESTINATION share/icons/hicolor/scalable/apps)

# Relative links, so the installed tree also works unpacked into another root folder.
file(MAKE_DIRECTORY ${links}/lib ${links}/bin)
file(CREATE_LINK ../../../etc/karuneda ${links}/lib/ENV SYMBOLIC)
file(CREATE_LINK ../lib/karuneda/bin/krbtool ${links}/bin/krbtool SYMBOLIC)
file(CREATE_LINK ../lib/karuneda/bin/karuneda-server ${links}/bin/karuneda-server SYMBOLIC)
install(FILES ${links}/lib/ENV DESTINATION lib/karuneda)
install(FILES ${links}/bin/krbtool ${links}/bin/karuneda-server DESTINATION bin)

set(KARUNEDA_PACKAGE_MAINTAINER "Karuneda maintainers <karuneda@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME karuneda)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${KARUNEDA_PACKAGE_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bookkeeping for dealers' exchange auctions (カルネダ)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Turns the sales slips of an exchange auction into per-member statements, slip lists "
       "and daily and period summaries (preview, printer, PDF, CSV), with the master tables "
       "behind them. Includes krbtool, the command-line companion, and karuneda-server.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KARUNEDA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries (Qt 6, zlib) from what the programs link; the fonts on top: Noto Sans CJK
# for the screens, BIZ UD Gothic for the reports (platform/japanese_fonts.h).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-morisawa-bizud-gothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging}/conffiles)
set(CPACK_STRIP_FILES ON)
include(CPack)

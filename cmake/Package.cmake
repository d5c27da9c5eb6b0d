# The Debian package, built by CPack (scripts/package): lookout in its own
# folder with a link on PATH, relay-sim, the desktop files, the manual pages
# and the sample configuration. Runtime libraries are found by dpkg-shlibdeps
# and named as packages; what no library link shows is listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lookout)
set(CPACK_PACKAGE_VENDOR "The Lookout developers")
set(CPACK_PACKAGE_CONTACT "Lookout maintainers <maintainers@lookout.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monitor and remote control for VoIP gateways")
set(CPACK_PACKAGE_DESCRIPTION
    "Lookout watches a VoIP gateway through its gateway relay over TCP or UDP.
It shows every span and DS0 channel as a coloured cell, keeps an alarm list,
sounds alarm tones, pages administrators by e-mail and reports when the relay
or the gateway falls silent. A privileged operator can busy out and return
channels, ping far ends and place test calls.
.
The package also holds relay-sim, a gateway relay simulator for trying the
monitor out without a gateway.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Upstream version and the package's revision: lookout_0.1.0-1_amd64.deb.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lookout.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Windows name Arial and Courier New: the metric-compatible faces keep text
# inside its twips. xdg-open starts the editor and the browser. libcurl is
# loaded when the first mail goes and libasound when the first tone sounds,
# so the library scan does not see them.
# libmicrohttpd serves the metrics page (--metrics); named here as well so
# that the package asks for it whatever the library scan finds. fontconfig
# is called by the program itself at start (the configuration loads beside
# the display connection), not only through Qt. libsystemd0 carries
# sd_notify, which lookout-service tells systemd its state through.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, libcurl4, libasound2, libmicrohttpd12, libfontconfig1, libsystemd0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# /etc/lookout/overseer.ini and the log rotation are the administrator's:
# dpkg keeps changes to them.
file(WRITE ${PROJECT_BINARY_DIR}/cpack/conffiles "${LOOKOUT_INSTALL_SYSCONFDIR}/lookout/overseer.ini
${LOOKOUT_INSTALL_SYSCONFDIR}/logrotate.d/lookout-service\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/cpack/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built by scripts/package. Library dependencies come from dpkg-shlibdeps;
# the fonts are named because the window's Chinese and Latin faces are substituted by them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VD_EXECUTABLE})
set(CPACK_PACKAGE_VENDOR "The Voltage Drop developers")
set(CPACK_PACKAGE_CONTACT "The Voltage Drop developers <developers@vdcalc.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "voltage drop of conduit-run copper and aluminium circuits")
set(CPACK_PACKAGE_DESCRIPTION
  "A desktop calculator for electricians and lighting designers: the voltage\n\
drop, in percent, of a lighting or socket circuit run in conduit, for a copper\n\
and an aluminium conductor side by side, on a single-phase and a three-phase\n\
four-wire line. The command voltage-drop-schedule computes a whole circuit\n\
schedule from CSV the same way, with the smallest cross-section that is enough.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VD_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming, fonts-arphic-ukai, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)

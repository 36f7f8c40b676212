# The Debian package: `cpack -G DEB` in a build folder configured for /usr
# (./lorvane.sh package does both) makes lorvane_VERSION_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Bramwick)
set(CPACK_PACKAGE_CONTACT "Bramwick <support@bramwick.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CD ripper for FLAC, MP3, Ogg Vorbis, Opus, WAV and APE files")
set(CPACK_PACKAGE_DESCRIPTION
    "Lorvane rips the tracks of an audio CD, or of a CUE/BIN disc image, into one\n\
correct, playable file per track, in a window (lorvane) or from the command\n\
line (lorvane-cli). Every rip is checked against the AccurateRip database,\n\
titled from CD-TEXT, MusicBrainz or gnudb, tagged with ReplayGain 2.0\n\
loudness and recorded in a signed rip log that lorvane-cli verify checks.\n\
A demo disc is included for machines without a CD drive.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://bramwick.example.org/lorvane")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link are found by dpkg-shlibdeps. Those loaded at
# run time by soname (dlopen) are invisible to it and listed here: LAME,
# libogg, libvorbis, libvorbisenc, libvorbisfile, libFLAC, libmpg123, libcurl,
# libxml2, libdiscid, libopusenc and libopusfile.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libmp3lame0, libogg0, libvorbis0a, libvorbisenc2, libvorbisfile3, libflac12, libmpg123-0, libcurl4, libxml2, libdiscid0, libopusenc0, libopusfile0")
include(CPack)

# The Debian package of Quillon, built by CPack from the install rules:
#
#   cmake --build <build> --target package      (builds everything first)
#   scripts/package                              (builds only what is installed)
#
# Layout below /usr: the program folder lib/quillon (binary, the toolkit's
# shared library beside it, data files), the launcher bin/quillon, the
# desktop entry and hicolor icons in share/, the udev rules and the uinput
# module line in lib/. The dependencies come from the shared libraries the
# installed binaries link (dpkg-shlibdeps).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quillon")
set(CPACK_PACKAGE_VENDOR "Quillon developers")
# One fictitious identity everywhere: the website of config.xml, and its
# domain in the contact address (also in packaging/copyright, changelog and
# quillon.1).
set(CPACK_PACKAGE_CONTACT "Quillon developers <developers@quillon.example>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator for the Corvane Q400-RGB PT keyboard")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillon.example/")
# The long description below the summary line; CPack indents each line and
# turns the empty line into the paragraph separator.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillon sets up the Corvane Q400-RGB PT gaming keyboard: profiles of key
assignments (other keys, media keys, disabled keys, shortcuts, recorded
macros), macro recording and editing, the keyboard's light effects,
per-key colours, music- and screen-reactive lighting, profile and macro
exchange files, and software and firmware updates.

The package installs udev rules that give the logged-in user access to
the keyboard and to /dev/uinput, and loads the uinput module at boot.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit library is private to the program and found through its
# RPATH ($ORIGIN); dpkg-shlibdeps looks for it in the staged program folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/bin")
# The driver helper asks polkit for root rights when the user runs it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pkexec")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/debian/postinst"
    "${PROJECT_SOURCE_DIR}/packaging/debian/postrm")

# The user guide, and what Debian wants: a copyright file and a compressed
# changelog in the package's documentation folder, a manual page for the
# command; gzip -n keeps the archives free of time stamps.
include(GNUInstallDirs)
set(quillon_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/quillon")
set(quillon_changelog "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(OUTPUT "${quillon_changelog}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
    COMMAND gzip -n -9 -c "${PROJECT_SOURCE_DIR}/packaging/changelog" > "${quillon_changelog}"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog")
# The manual page carries the project's version, the one the program's
# --version prints.
configure_file("${PROJECT_SOURCE_DIR}/packaging/quillon.1"
               "${CMAKE_BINARY_DIR}/packaging/quillon.1" @ONLY)
set(quillon_manual "${CMAKE_BINARY_DIR}/packaging/quillon.1.gz")
add_custom_command(OUTPUT "${quillon_manual}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
    COMMAND gzip -n -9 -c "${CMAKE_BINARY_DIR}/packaging/quillon.1" > "${quillon_manual}"
    DEPENDS "${CMAKE_BINARY_DIR}/packaging/quillon.1")
add_custom_target(quillon_package_docs ALL DEPENDS "${quillon_changelog}" "${quillon_manual}")
install(FILES "${quillon_changelog}" "${PROJECT_SOURCE_DIR}/packaging/copyright"
              "${PROJECT_SOURCE_DIR}/docs/user-guide.md"
        DESTINATION "${quillon_doc_dir}")
install(FILES "${quillon_manual}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
# Completion of the command line's commands and names in bash.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/quillon.bash-completion"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME quillon)

include(CPack)

# Builds the package from this build's installed files (no compilation: the
# test step runs after the build) and runs the unpacked program headless.
find_program(QUILLON_DPKG_DEB dpkg-deb)
if(QUILLON_DPKG_DEB AND TARGET quillon)
    add_test(NAME debian_package_installs_and_runs
             COMMAND "${PROJECT_SOURCE_DIR}/packaging/tests/package_runs.sh" "${CMAKE_BINARY_DIR}"
                     "${CMAKE_CPACK_COMMAND}")
    # cpack checks the whole build tree before it packs; running alone keeps it
    # from meeting another test that builds in the same tree.
    set_tests_properties(debian_package_installs_and_runs PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                         RUN_SERIAL TRUE)
endif()

# The build's program under a private headless Wayland compositor (weston):
# its window is shown, its skin drawn, and SIGTERM ends it with 0. Skipped
# where weston is missing. Screenshots and logs stay in <build>/wayland.
if(TARGET quillon)
    add_test(NAME quillon_runs_under_wayland
             COMMAND "${PROJECT_SOURCE_DIR}/packaging/tests/wayland_runs.sh" "$<TARGET_FILE:quillon>"
                     "${CMAKE_BINARY_DIR}/wayland/build")
    set_tests_properties(quillon_runs_under_wayland PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
endif()

# Pictures of the pages for the README, from the program itself: the window
# flow test runs the built program under a private Xvfb with the simulated
# keyboard, clicks through the tabs and keeps the whole window after each
# (tab-1 keys, tab-2 macros, tab-3 lighting, tab-4 settings); those replace
# the pictures in docs/screenshots. The headless page writer
# (quillon_ui_tests --gtest_filter='*WritesEveryPage*') draws every page in
# every language for review instead.
if(TARGET quillon_tests)
    set(quillon_flow_shots "${CMAKE_BINARY_DIR}/gui-flows/EveryTabShowsItsOwnPage")
    set(quillon_doc_shot_commands)
    set(quillon_tab 1)
    foreach(page keys macros light configuration)
        list(APPEND quillon_doc_shot_commands COMMAND ${CMAKE_COMMAND} -E copy
             "${quillon_flow_shots}/tab-${quillon_tab}.png"
             "${PROJECT_SOURCE_DIR}/docs/screenshots/${page}.png")
        math(EXPR quillon_tab "${quillon_tab} + 1")
    endforeach()
    add_custom_target(quillon_screenshots
        COMMAND ${CMAKE_COMMAND} -E rm -rf "${quillon_flow_shots}"
        COMMAND quillon_tests "--gtest_filter=GuiFlowTest.EveryTabShowsItsOwnPage"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_SOURCE_DIR}/docs/screenshots"
        ${quillon_doc_shot_commands}
        COMMENT "Taking the window's pages from the program under Xvfb into docs/screenshots"
        VERBATIM)
    add_dependencies(quillon_screenshots quillon_tests)
endif()

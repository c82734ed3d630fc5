# The manual, the installed layout and the Debian package.
#
# The manual is written in scdoc (docs/hfchain.1.scd, one docs/commands/NAME.scd per
# command); docs/manual_tables.cpp fills its station-key, input-key and band lists from
# the program's own tables and puts in a section for each command the parser lists, so
# the page cannot drift from the program. It is installed gzipped, as Debian does.

include(GNUInstallDirs)

find_program(SCDOC scdoc REQUIRED)
find_program(GZIP gzip REQUIRED)

# Files the program writes about itself at build time: its commands and options, its
# completion script and the example station (so each is what the program really does).
function(program_output output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "\"$0\" \"$@\" > \"${output}.tmp\" && mv \"${output}.tmp\" \"${output}\""
            $<TARGET_FILE:hfchain> ${ARGN}
    DEPENDS hfchain
    COMMENT "Writing ${output}"
    VERBATIM)
endfunction()
set(OPTION_LIST ${CMAKE_BINARY_DIR}/docs/options.txt)
set(COMPLETION ${CMAKE_BINARY_DIR}/docs/hfchain.bash)
set(ZSH_COMPLETION ${CMAKE_BINARY_DIR}/docs/_hfchain)
set(FISH_COMPLETION ${CMAKE_BINARY_DIR}/docs/hfchain.fish)
set(EXAMPLE_STATION ${CMAKE_BINARY_DIR}/docs/g5rv.toml)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/docs)
program_output(${OPTION_LIST} --list-options)
program_output(${COMPLETION} --completion bash)
program_output(${ZSH_COMPLETION} --completion zsh)
program_output(${FISH_COMPLETION} --completion fish)
program_output(${EXAMPLE_STATION} show --preset g5rv --format toml)

add_executable(manual_tables ${CMAKE_SOURCE_DIR}/docs/manual_tables.cpp)
target_link_libraries(manual_tables PRIVATE state analysis export station)

file(GLOB command_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/commands/*.scd)
set(MANUAL_SCD ${CMAKE_BINARY_DIR}/docs/hfchain.1.scd)
set(MANUAL_PAGE ${CMAKE_BINARY_DIR}/docs/hfchain.1)
add_custom_command(
  OUTPUT ${MANUAL_SCD}
  COMMAND manual_tables ${CMAKE_SOURCE_DIR}/docs/hfchain.1.scd ${CMAKE_SOURCE_DIR}/docs/commands
          ${OPTION_LIST} ${EXAMPLE_STATION} ${PROJECT_VERSION} ${MANUAL_SCD}
  DEPENDS manual_tables ${CMAKE_SOURCE_DIR}/docs/hfchain.1.scd ${command_pages}
          ${OPTION_LIST} ${EXAMPLE_STATION}
  COMMENT "Filling the manual from the program's tables"
  VERBATIM)
# The awk pass tidies what scdoc writes (see docs/tidy-man.awk).
add_custom_command(
  OUTPUT ${MANUAL_PAGE} ${MANUAL_PAGE}.gz
  COMMAND sh -c "\"$0\" < \"$1\" | awk -f \"$3\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\""
          ${SCDOC} ${MANUAL_SCD} ${MANUAL_PAGE} ${CMAKE_SOURCE_DIR}/docs/tidy-man.awk
  COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$1.gz\"" ${GZIP} ${MANUAL_PAGE}
  DEPENDS ${MANUAL_SCD} ${CMAKE_SOURCE_DIR}/docs/tidy-man.awk
  COMMENT "Building the manual hfchain(1)"
  VERBATIM)
add_custom_target(manual ALL DEPENDS ${MANUAL_PAGE}.gz ${COMPLETION} ${ZSH_COMPLETION} ${FISH_COMPLETION})

install(TARGETS hfchain RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS fit_solver LIBRARY DESTINATION ${HFCHAIN_SOLVER_INSTALL_DIR})
install(FILES ${MANUAL_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${EXAMPLE_STATION} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME hfchain)
# Where Debian's zsh and fish look for the completions packages install.
install(FILES ${ZSH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${FISH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# The Debian package: `make package`.
set(HFCHAIN_MAINTAINER "hfchain developers <hfchain@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hfchain)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${HFCHAIN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "calculator for an HF transmitting installation from tuner to dipole")
set(CPACK_PACKAGE_DESCRIPTION
    "hfchain computes a complete amateur-radio HF transmitting installation: an L-network
tuner at a 50-ohm transmitter, a coaxial cable, a balun, a balanced twin-wire feeder
and a horizontal centre-fed dipole over real soil. For each part it gives the input
impedance, SWR, matched attenuation, efficiency and loss, the tuner's component values,
and the overall efficiency, loss and S-units.
.
It has an interactive 80x25 text screen on which every input can be swept with single
keys, and a command line for station files and scripted use.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HFCHAIN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS nec2c)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# Checks of the manual, the installed layout and the package. The install and package
# tests build through the Makefile as a user would, so they must not overlap.
set(package_tests ${CMAKE_SOURCE_DIR}/tests/package)
add_test(NAME package.manual_lint COMMAND ${package_tests}/manual_test.sh ${MANUAL_PAGE})
add_test(NAME package.manual_options
         COMMAND python3 ${package_tests}/manual_options_test.py $<TARGET_FILE:hfchain> ${MANUAL_PAGE})
add_test(NAME package.completion COMMAND ${package_tests}/completion_test.sh ${COMPLETION} $<TARGET_FILE:hfchain>)
add_test(NAME package.completion_zsh
         COMMAND ${package_tests}/completion_test.sh ${ZSH_COMPLETION} $<TARGET_FILE:hfchain> zsh)
add_test(NAME package.completion_fish
         COMMAND ${package_tests}/completion_test.sh ${FISH_COMPLETION} $<TARGET_FILE:hfchain> fish)
add_test(NAME package.install
         COMMAND ${package_tests}/install_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
add_test(NAME package.deb
         COMMAND ${package_tests}/package_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(package.manual_lint package.manual_options package.completion package.completion_zsh
                     package.completion_fish package.install package.deb
                     PROPERTIES LABELS package TIMEOUT 120)
set_tests_properties(package.install package.deb PROPERTIES RESOURCE_LOCK build_tree)

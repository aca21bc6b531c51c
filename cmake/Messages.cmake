# The message catalogues: each assets/po/<code>.po compiled by msgfmt into
# <generated>/po/<code>.mo, which platform/i18n reads (docs/i18n.md).
find_program(BL_MSGFMT msgfmt REQUIRED)
file(GLOB bl_po_files CONFIGURE_DEPENDS "${BRIGHTLEAF_ASSET_DIR}/po/*.po")
set(BL_MO_DIR "${BRIGHTLEAF_GENERATED_DIR}/po")
set(bl_mo_files)
foreach(po IN LISTS bl_po_files)
  get_filename_component(code "${po}" NAME_WE)
  set(mo "${BL_MO_DIR}/${code}.mo")
  add_custom_command(
    OUTPUT "${mo}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${BL_MO_DIR}"
    COMMAND ${BL_MSGFMT} --check -o "${mo}" "${po}"
    DEPENDS "${po}"
    COMMENT "Compiling the ${code} messages"
    VERBATIM)
  list(APPEND bl_mo_files "${mo}")
endforeach()
add_custom_target(bl_messages ALL DEPENDS ${bl_mo_files})
add_dependencies(bl_brightleaf bl_messages)
if(EMSCRIPTEN)
  # The page packs the catalogues: a changed one links the page again.
  set_property(TARGET brightleaf APPEND PROPERTY LINK_DEPENDS ${bl_mo_files})
endif()

# zv_schemagen(UNIT_TOML OUT_VAR): generates the element classes of a schema unit at build time
# into ${CMAKE_BINARY_DIR}/gen/spreadsheet/schema/<unit folder>/ and sets OUT_VAR to the
# generated sources. Each table and the generator are dependencies, so a build regenerates only
# after a table or the generator changed; a table error stops the build at its file and line.
if(EXISTS /usr/bin/python3)
  set(ZV_SCHEMAGEN_PYTHON /usr/bin/python3)
else()
  find_program(ZV_SCHEMAGEN_PYTHON python3 REQUIRED)
endif()
set(ZV_SCHEMAGEN ${CMAKE_SOURCE_DIR}/tools/schemagen/schemagen.py)

function(zv_schemagen unit_toml out_var)
  get_filename_component(tables ${unit_toml} DIRECTORY)
  get_filename_component(unit_dir ${tables} DIRECTORY)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${unit_dir})
  set(out_dir ${CMAKE_BINARY_DIR}/gen/${rel})
  execute_process(COMMAND ${ZV_SCHEMAGEN_PYTHON} ${ZV_SCHEMAGEN} --list ${unit_toml}
                  OUTPUT_VARIABLE names ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${err}")
  endif()
  string(REPLACE "\n" ";" names "${names}")
  list(FILTER names EXCLUDE REGEX "^$")
  set(outputs)
  foreach(n IN LISTS names)
    list(APPEND outputs ${out_dir}/${n})
  endforeach()
  file(GLOB table_files CONFIGURE_DEPENDS ${tables}/*.toml)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${unit_toml} ${ZV_SCHEMAGEN})
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${ZV_SCHEMAGEN_PYTHON} ${ZV_SCHEMAGEN} ${unit_toml} ${out_dir}
    DEPENDS ${table_files} ${ZV_SCHEMAGEN}
    COMMENT "Generating the schema classes of ${rel}"
    VERBATIM)
  # The generated code must compile without a warning.
  set_source_files_properties(${outputs} PROPERTIES COMPILE_OPTIONS "-Werror")
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()

# The eleven element types by their C++ names, in the order of morlit::ElementTypes. Code that is
# generic over the source type is generated from this list, one translation unit per source
# type, so that the pairs compile in parallel; each generated file asserts its type's place in
# the table, which keeps the list and the table in step.
set(morlit_element_types std::int8_t std::int16_t std::int32_t std::int64_t std::uint8_t
    std::uint16_t std::uint32_t std::uint64_t Float16 float double)
list(LENGTH morlit_element_types morlit_element_type_count)

# Generates one file per source type from template_file into output_dir/<prefix><type>.cpp,
# with @MORLIT_ROW_TYPE@, @MORLIT_ROW_INDEX@, @MORLIT_ROW_COUNT@ and, for every target type,
# the lines of @MORLIT_ROW_TARGET_LINES@ made from target_line (a text in which @T@ stands for
# the target type). Appends the generated files to out_sources.
function(morlit_generate_rows template_file output_dir prefix target_line out_sources)
  set(MORLIT_ROW_COUNT ${morlit_element_type_count})
  set(MORLIT_ROW_INDEX 0)
  set(generated ${${out_sources}})
  foreach(MORLIT_ROW_TYPE IN LISTS morlit_element_types)
    set(MORLIT_ROW_TARGET_LINES "")
    foreach(T IN LISTS morlit_element_types)
      string(CONFIGURE "${target_line}" line @ONLY)
      string(APPEND MORLIT_ROW_TARGET_LINES "${line}\n")
    endforeach()
    string(REGEX REPLACE "^std::" "" row_name "${MORLIT_ROW_TYPE}")
    configure_file(${template_file} ${output_dir}/${prefix}${row_name}.cpp @ONLY)
    list(APPEND generated ${output_dir}/${prefix}${row_name}.cpp)
    math(EXPR MORLIT_ROW_INDEX "${MORLIT_ROW_INDEX} + 1")
  endforeach()
  set(${out_sources} ${generated} PARENT_SCOPE)
endfunction()

# Flags shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Werror)
# Results must not depend on contraction into fused multiply-adds or on fast-math shortcuts.
add_compile_options(-ffp-contract=off -fno-fast-math)

if(MORLIT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

add_compile_options(-Wall -Wextra)
if(TRIVANE_WERROR)
  add_compile_options(-Werror)
endif()

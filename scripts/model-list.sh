# Sourced by the scripts that convert every model: prints, NUL-separated and
# sorted, the models of examples/ and then those of each named folder of
# ../shared/fixtures that exists (none when ../shared is absent).
#   model_list skp skp-world ...
model_list() {
  local shared folder
  find examples -type f \( -name '*.json' -o -name '*.skp' \) -print0 | sort -z
  shared=$(pwd)/../shared/fixtures
  [ -d "$shared" ] || return 0
  for folder in "$@"; do
    [ -d "$shared/$folder" ] || continue
    find "$shared/$folder" -maxdepth 1 -type f \( -name '*.skp' -o -name '*.json' \) -print0 | sort -z
  done
}

# Sourced by the scripts that echo the commands they run.
# shown ARGS...: the command as it would be typed; an argument that the shell would split or
# change is quoted.
shown() {
  local out="" a
  for a in "$@"; do
    if [[ $a =~ ^[A-Za-z0-9_./:=+@%,-]+$ ]]; then
      out+=" $a"
    else
      out+=" '${a//\'/\'\\\'\'}'"
    fi
  done
  printf '%s' "${out# }"
}

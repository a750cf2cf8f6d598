# What the test scripts share (sourced from the project's root): running a command as root, and installing the
# packages a check needs with apt-get.

# The command as root: as it is when the script runs as root, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_missing [APT_OPTION ...] [PACKAGE ...]: installs the packages with apt-get, without questions, after
# updating its lists; the options (words that start with a dash) go to apt-get install. Nothing when no package
# is named.
install_missing() {
  local word options=() packages=()
  for word in "$@"; do
    case "$word" in -*) options+=("$word") ;; *) packages+=("$word") ;; esac
  done
  [ ${#packages[@]} -gt 0 ] || return 0
  echo "== installing ${packages[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${options[@]}" "${packages[@]}"
}

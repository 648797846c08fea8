# Shared by the package tests (sourced): failures counted by fail, and a
# home, XDG folders and runtime folder of the program's own.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# private_home <folder>: below <folder>, so that no settings of the user or
# of another test take part.
private_home() {
  mkdir -p "$1/home" "$1/config" "$1/data" "$1/cache" "$1/runtime"
  chmod 700 "$1/runtime"
  export HOME="$1/home" XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data"
  export XDG_CACHE_HOME="$1/cache" XDG_RUNTIME_DIR="$1/runtime"
}

#!/bin/sh
# Installs the npm packages bench/peer/package.json pins (simple-hl7, node-hl7-client), each at its
# version, into BUILD_DIR/bench-peer: the parse benchmarks' comparison peer and the validation
# service tests' senders. The program never uses them. A second run with the packages in place
# costs nothing.
set -e
BUILD_DIR=${1:-build}
HERE=$(cd "$(dirname "$0")/.." && pwd)
PEER="$BUILD_DIR/bench-peer"
PACKAGES=$(sed -n 's/^ *"\([^"]*\)": *"\([0-9][^"]*\)",\{0,1\}$/\1@\2/p' "$HERE/bench/peer/package.json")
MISSING=""
for package in $PACKAGES; do
  name=${package%@*}
  version=${package##*@}
  if ! [ -f "$PEER/node_modules/$name/package.json" ] ||
     ! grep -q "\"version\": \"$version\"" "$PEER/node_modules/$name/package.json"; then
    MISSING="$MISSING $package"
  fi
done
[ -z "$MISSING" ] && exit 0
if ! command -v npm >/dev/null 2>&1; then
  echo "Installing: nodejs npm"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi
mkdir -p "$PEER"
cp "$HERE/bench/peer/package.json" "$PEER/package.json"
# Exactly the pinned versions, without a lock file in the source tree.
npm install --prefix "$PEER" --no-package-lock --no-audit --no-fund --save-exact $MISSING

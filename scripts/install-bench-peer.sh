#!/bin/sh
# Installs the npm package simple-hl7, at the version bench/peer/package.json pins, into
# BUILD_DIR/bench-peer: the parse benchmarks' comparison peer and the validation service tests'
# sender. The program never uses it. A second run with the package in place costs nothing.
set -e
BUILD_DIR=${1:-build}
HERE=$(cd "$(dirname "$0")/.." && pwd)
PEER="$BUILD_DIR/bench-peer"
VERSION=$(sed -n 's/.*"simple-hl7": *"\([^"]*\)".*/\1/p' "$HERE/bench/peer/package.json")
if [ -f "$PEER/node_modules/simple-hl7/package.json" ] &&
   grep -q "\"version\": \"$VERSION\"" "$PEER/node_modules/simple-hl7/package.json"; then
  exit 0
fi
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
# Exactly the pinned version, without a lock file in the source tree.
npm install --prefix "$PEER" --no-package-lock --no-audit --no-fund --save-exact "simple-hl7@$VERSION"

#!/bin/sh
# Installs the Debian 12 packages the build, the tests and the program need; only what is missing,
# so a second run costs a dpkg query.
set -e
# The build and the program; fonts-liberation gives the diagrams' "Arial" a face of the same metrics.
PACKAGES="build-essential cmake ninja-build ccache mold pkg-config git
qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev
libxml2-dev libxslt1-dev libpcre2-dev zlib1g-dev libjpeg-dev libzip-dev
libhunspell-dev hunspell-en-us libcurl4-openssl-dev fonts-liberation"
# The tests and the benchmarks only: no program links these. libgsf and python3-olefile are the
# independent compound-file readers and writers ours is checked against, python3-hl7 the peer MLLP
# client, python3 also runs the layer check; xmllint (libxml2-utils) checks exported DTDs and
# schemas apart from our own libxml2 calls; python3-xlrd reads the viewer's spreadsheet export;
# unrtf reads the report tab's RTF files back; unzip tests the zip packages; postgresql gives the database tests a server of their own
# (initdb and pg_ctl, run in a temporary folder); default-jdk-headless parses the generated Java classes.
PACKAGES="$PACKAGES
libgtest-dev libgmock-dev libbenchmark-dev
libgsf-1-dev python3 python3-olefile python3-hl7 python3-xlrd libxml2-utils unrtf unzip postgresql
default-jdk-headless"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing

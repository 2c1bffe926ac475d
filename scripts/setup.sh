#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; skips what is already there.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev zlib1g-dev libmimalloc-dev
  libsparsehash-dev libtbb-dev libglm-dev libxxhash-dev
  # The 2D physics library, and the 3D one under the physics kit.
  libbox2d-dev libbullet-dev
  # The tessellator of the polygon collider: Debian's only build of libtess2,
  # a plain shared library without a header (the collider declares its calls).
  libtess2-tulip-5.4
  libicu-dev libgc-dev unicode-data
  liblz4-dev lzma-dev rapidjson-dev
  clang-format lld python3
  # Optional for the build, which uses it when present to speed up rebuilds.
  ccache
  # OpenGL ES on Mesa, headless. libegl-mesa0 does not pull in the software
  # driver, so libgl1-mesa-dri is named: without it eglInitialize fails.
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libpng-dev
  # JPEG decoding (libjpeg API 62); the TurboJPEG interface only for the
  # decoding benchmark's peer.
  libjpeg62-turbo-dev libturbojpeg0-dev
  # The shader-baking tool checks every GLSL variant with glslangValidator.
  glslang-tools
  # Images: stb_image_resize for the filtered blit, astc-encoder for ASTC decoding.
  libstb-dev libastcenc-dev
  # The audio kit's Ogg Vorbis and MPEG readers (and the tests' Vorbis encoder).
  libvorbis-dev libogg-dev libmpg123-dev
  # URL transfers.
  libcurl4-openssl-dev
  # Fonts: FreeType faces and the system font lookup, and the two font
  # families the lookup's own configuration lists.
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-noto-cjk
  # Property lists (the bundle's Info.plist, provisioning profiles).
  libplist-dev
)
# Callers that need more (the fuzz build needs clang) name them as arguments.
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

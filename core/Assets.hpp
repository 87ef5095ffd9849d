// Names of packaged assets. A name is a key into the resource index, never a path to open.
#pragma once

#include <string>

namespace core {

enum class AssetKind { Picture, Sound, Clip, Font };

template <AssetKind K>
struct AssetName {
    static constexpr AssetKind kind = K;
    std::string key;  // empty: no asset

    explicit operator bool() const { return !key.empty(); }
    friend bool operator==(const AssetName&, const AssetName&) = default;
};

using PictureRef = AssetName<AssetKind::Picture>;
using SoundRef = AssetName<AssetKind::Sound>;
using ClipRef = AssetName<AssetKind::Clip>;
using FontRef = AssetName<AssetKind::Font>;

}  // namespace core

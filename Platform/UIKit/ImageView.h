#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/Application.h"

// Images, image views, the activity indicator and nib loading as the
// launch screen uses them. Images are PNG files read through the PNG reader
// of Platform/EAGL (RGBA8); views hold them and draw nothing. Main thread.

struct UIImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    // The file it was read from.
    std::string path;

    // imageWithContentsOfFile:: null when the file is missing or no PNG.
    static std::shared_ptr<UIImage> ImageWithContentsOfFile(const std::string& path);
    // imageNamed:: the PNG of that name in the bundle's asset catalog
    // ("AssetCatalog/<name>.png"); null when there is none.
    static std::shared_ptr<UIImage> ImageNamed(const std::string& name);
};

struct UIImageView : UIView
{
    // initWithImage: (null: initWithFrame: of a zero frame).
    explicit UIImageView(std::shared_ptr<UIImage> image = nullptr);
    std::shared_ptr<UIImage> image;
};

struct UIActivityIndicatorView : UIView
{
    // initWithActivityIndicatorStyle:.
    explicit UIActivityIndicatorView(int64_t style);
    void StartAnimating() { animating = true; }
    void StopAnimating() { animating = false; }
    int64_t style;
    bool animating = false;
    double centerX = 0.0;
    double centerY = 0.0;
};

// loadNibNamed:owner:options:'s first object: a new view when the main bundle
// has "<name>.nib", else null. The caller owns it.
UIView* UIKitLoadNibNamed(const std::string& name);

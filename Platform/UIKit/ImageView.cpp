/*
 * Loads PNG files into shared images and builds the views that hold them. ImageNamed only turns a
 * name into a catalog path and leaves the decoding to ImageWithContentsOfFile, so both report
 * failure as null.
 */
#include "Platform/UIKit/ImageView.h"

#include <utility>

#include "Platform/EAGL/PNGImage.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/DataAsset.h"

std::shared_ptr<UIImage> UIImage::ImageWithContentsOfFile(const std::string& path)
{
    if (path.empty())
        return nullptr;
    EAGL::Image read;
    EAGL::PNGText text;
    std::string error;
    if (!EAGL::ReadPNGFile(path, read, text, error))
        return nullptr;
    auto image = std::make_shared<UIImage>();
    image->width = read.width;
    image->height = read.height;
    image->pixels = std::move(read.pixels);
    image->path = path;
    return image;
}

std::shared_ptr<UIImage> UIImage::ImageNamed(const std::string& name)
{
    // A name that could leave the catalog finds nothing.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return nullptr;
    // The extension is added here, so the name "logo" finds "logo.png" and "logo.png" would look
    // for "logo.png.png".
    return ImageWithContentsOfFile(DataAsset::CatalogFolder() + "/" + name + ".png");
}

UIImageView::UIImageView(std::shared_ptr<UIImage> shown) : image(std::move(shown))
{
    // The UIView base constructor has already run, so the class set here is the one that stays.
    isa = &ObjCRegisterClass("UIImageView", "UIView");
    // One pixel counts as one point: a 64 x 32 image gives bounds of 64 by 32. Without an image
    // they stay zero.
    if (image != nullptr)
        bounds = UIRect{0.0, 0.0, static_cast<double>(image->width), static_cast<double>(image->height)};
}

UIActivityIndicatorView::UIActivityIndicatorView(int64_t indicatorStyle) : style(indicatorStyle)
{
    isa = &ObjCRegisterClass("UIActivityIndicatorView", "UIView");
}

UIView* UIKitLoadNibNamed(const std::string& name)
{
    // Only the resource's presence matters; its contents are not read.
    if (MainBundle::PathForResource(name.c_str(), "nib").empty())
        return nullptr;
    return new UIView();
}

#pragma once
#include "app/app.hpp"
#include "app/product.hpp"
#include "app/result.hpp"

// Starts Blender for a finished product. render false: Blender's window on
// the model, not followed. render true: a studio render in the background;
// the product's render becomes "working" now and "done" or "failed" when
// Blender ends. An error means nothing was started.
Result<> blender(App& app, bool render, Product product);

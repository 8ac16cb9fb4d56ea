/*
 * Checks that PlanOpen picks the route for a file from its name alone and hands the path back
 * unchanged.
 */
#include "engine/files/open_plan.h"

#include <gtest/gtest.h>

namespace files {
namespace {

TEST(OpenPlan, RoutesNeverHandForeignFormatsToTheNativeReader) {
    struct Case {
        const char* path;
        OpenRoute route;
    };
    // Letter case is ignored, and a dot in a folder name gives no extension. The base name $O$U$T$
    // changes the route for ZM~ and VK~, but not for dxf, which stays with its own route.
    const Case cases[] = {
        {"/d/plan.vkt", OpenRoute::NativeDrawing},   {"/d/plan.VK~", OpenRoute::NativeDrawing},
        {"/d/plan.bps", OpenRoute::AutoSaveBackup},  {"/d/$O$U$T$.ZM~", OpenRoute::HandOver},
        {"/d/$o$u$t$.zm~", OpenRoute::HandOver},     {"/d/$O$U$T$.VK~", OpenRoute::HandOver},
        {"/d/plan.ZM~", OpenRoute::NotYetSupported}, {"/d/plan.DXF", OpenRoute::Dxf},
        {"/d/plan.DwG", OpenRoute::Dwg},             {"/d/plan.pdf", OpenRoute::Pdf},
        {"/d/plan.xlsx", OpenRoute::Spreadsheet},    {"/d/plan", OpenRoute::NotYetSupported},
        {"/d.vkt/plan", OpenRoute::NotYetSupported}, {"/d/$O$U$T$.dxf", OpenRoute::Dxf},
    };
    for (const Case& c : cases) {
        const OpenPlan plan = PlanOpen(c.path);
        EXPECT_EQ(plan.route, c.route) << c.path;
        EXPECT_EQ(plan.path, c.path);
    }
}

} // namespace
} // namespace files

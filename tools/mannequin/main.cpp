// mannequin: writes the procedural mannequin into a content directory:
// models/mannequin.gltf (+ .bin) and models/mannequin.ragdoll.json, and on
// request a PNG of its poses.
#include "GltfWriter.h"
#include "MannequinRig.h"
#include "PosePreview.h"
#include "RagdollWriter.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

// Builds the rig, derives the mesh from it, then runs the model, ragdoll and optional preview
// writers in that order, each reporting success as an empty string. The first error skips the
// remaining writers, is printed to stderr and makes the exit code 1; files already written stay.
// The model must come before the preview, which reads it back from disk.
int main(int argc, char** argv) {
    CLI::App app{"Writes the procedural mannequin model, clips and ragdoll"};
    std::string content;
    std::string preview;
    std::string previewClip = "MusclePose";
    app.add_option("--content", content, "content directory to write models/ into")->required();
    app.add_option("--preview", preview, "also draw a clip at normalized times 0, 0.25, 0.5, 0.75 and 1 into this PNG");
    app.add_option("--preview-clip", previewClip, "the clip to draw (MusclePose by default)");
    bool figure = false;
    app.add_flag("--figure", figure,
                 "write the same body as another model instead: models/figure.gltf with its own bone names, "
                 "turned rest frames and models/figure.ragdoll.json");
    // Returns from main on --help or a bad argument, before anything is written.
    CLI11_PARSE(app, argc, argv);

    const std::string name = figure ? "figure" : "mannequin";
    // Kept relative to the content directory because the ragdoll JSON stores it as is; only
    // WriteGltf gets the joined path.
    const std::string modelPath = "models/" + name + ".gltf";
    std::filesystem::create_directories(content + "/models");
    auto rig = figure ? mannequin::BuildFigure(mannequin::BuildRig()) : mannequin::BuildRig();
    auto mesh = mannequin::BuildMesh(rig);
    std::string error = mannequin::WriteGltf(rig, mesh, content + "/" + modelPath);
    if (error.empty()) error = mannequin::WriteRagdoll(rig, modelPath, content + "/models/" + name + ".ragdoll.json");
    // The PNG path is used as given, not placed under the content directory.
    if (error.empty() && !preview.empty())
        error = mannequin::WritePosePreview(content, modelPath, previewClip, {0, 0.25f, 0.5f, 0.75f, 1}, preview);
    if (!error.empty()) {
        std::cerr << "mannequin: " << error << "\n";
        return 1;
    }
    return 0;
}

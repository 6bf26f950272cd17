"""Opens a model in Blender's window in a clean, lit scene, ready to work on.

Run by Zelvori 3D as
    blender --python open_in_blender.py -- MODEL.glb
"""
import sys

import bpy
from mathutils import Vector

LIGHTS = (  # name, offset from center in model sizes, base energy (W)
    ("Key", (1.2, -1.4, 1.6), 900),
    ("Fill", (-1.6, -0.8, 0.8), 350),
    ("Rim", (0, 1.6, 1.4), 600),
)


def script_args():
    argv = sys.argv
    return argv[argv.index("--") + 1:] if "--" in argv else []


def allow_old_numpy_alias():
    # Older glTF importers still use numpy.bool, which numpy 1.24 removed.
    try:
        import numpy
    except ImportError:
        return
    if "bool" not in vars(numpy):
        numpy.bool = bool


def model_frame(scene):
    bpy.context.view_layer.update()
    corners = [obj.matrix_world @ Vector(corner)
               for obj in scene.objects if obj.type == 'MESH'
               for corner in obj.bound_box]
    lo = Vector([min(p[i] for p in corners) for i in range(3)])
    hi = Vector([max(p[i] for p in corners) for i in range(3)])
    return lo, hi, max((hi - lo).length, 0.01), (lo + hi) / 2


def look_at(obj, target):
    obj.rotation_euler = (target - obj.location).to_track_quat('-Z', 'Y').to_euler()


def add_lights(scene, center, size, edge):
    for name, offset, energy in LIGHTS:
        light = bpy.data.lights.new(name, type='AREA')
        light.energy = energy * size * size
        light.size = edge
        obj = bpy.data.objects.new(name, light)
        scene.collection.objects.link(obj)
        obj.location = center + Vector(offset) * size
        look_at(obj, center)


def add_camera(scene, center, size):
    camera = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    scene.collection.objects.link(camera)
    camera.location = center + Vector((0, -2.2, 0.9)) * size
    look_at(camera, center)
    scene.camera = camera


def add_world(scene):
    world = bpy.data.worlds.new("Studio")
    world.color = (1, 1, 1)
    scene.world = world


def frame_viewports():
    for window in bpy.context.window_manager.windows:
        for area in window.screen.areas:
            if area.type != 'VIEW_3D':
                continue
            area.spaces.active.shading.type = 'MATERIAL'
            region = next(r for r in area.regions if r.type == 'WINDOW')
            with bpy.context.temp_override(window=window, area=area, region=region):
                bpy.ops.view3d.view_all(center=False)


def main():
    model = script_args()[0]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    allow_old_numpy_alias()
    bpy.ops.import_scene.gltf(filepath=model)
    _, _, size, center = model_frame(scene)
    add_lights(scene, center, size, size * 1.5)
    add_camera(scene, center, size)
    add_world(scene)
    frame_viewports()


main()

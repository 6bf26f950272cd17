"""Studio render: four product photos of a model on a seamless white floor.

Run by Zelvori 3D as
    blender -b --factory-startup --python render_in_blender.py -- MODEL.glb OUT_DIR
Prints "ZELVORI_DONE <view>" after each picture; the program counts those lines.
"""
import math
import os
import sys

import bpy
from mathutils import Vector

LIGHTS = (  # name, offset from center in model sizes, base energy (W)
    ("Key", (1.2, -1.4, 1.6), 900),
    ("Fill", (-1.6, -0.8, 0.8), 350),
    ("Rim", (0, 1.6, 1.4), 600),
)
VIEWS = (  # number, name, angle around Z (degrees), height factor
    (1, "front", 0, 0.35),
    (2, "angle", 40, 0.45),
    (3, "side", 90, 0.3),
    (4, "back", 180, 0.35),
)
# The light energies above are chosen against a dim scene; with the "Standard"
# view transform they blow every colour out to white. Darkening the view by
# this many stops keeps the white studio white and the model in colour.
EXPOSURE = -4.0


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


def add_floor(center, lo, size):
    bpy.ops.mesh.primitive_plane_add(size=size * 40, location=(center.x, center.y, lo.z))
    material = bpy.data.materials.new("Floor")
    material.use_nodes = True
    bsdf = material.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (1, 1, 1, 1)
    bsdf.inputs["Roughness"].default_value = 0.9
    bpy.context.active_object.data.materials.append(material)


def add_world(scene):
    world = bpy.data.worlds.new("Studio")
    world.use_nodes = True
    background = world.node_tree.nodes["Background"]
    background.inputs["Color"].default_value = (1, 1, 1, 1)
    background.inputs["Strength"].default_value = 0.8
    scene.world = world


def denoiser_available(scene):
    # Builds without OpenImageDenoise offer no such denoiser, and rendering
    # with denoising on would then fail.
    try:
        scene.cycles.denoiser = 'OPENIMAGEDENOISE'
        return True
    except TypeError:
        return False


def use_gpu(scene):
    try:
        prefs = bpy.context.preferences.addons["cycles"].preferences
    except Exception:
        return
    for kind in ("OPTIX", "CUDA", "HIP", "ONEAPI", "METAL"):
        try:
            prefs.compute_device_type = kind
            prefs.get_devices()
            if any(device.type == kind for device in prefs.devices):
                for device in prefs.devices:
                    device.use = True
                scene.cycles.device = 'GPU'
                return
        except Exception:
            continue


def set_up_renderer(scene):
    scene.render.engine = 'CYCLES'
    scene.cycles.samples = 64
    scene.cycles.use_denoising = denoiser_available(scene)
    use_gpu(scene)
    scene.render.resolution_x = 1600
    scene.render.resolution_y = 1600
    scene.render.image_settings.file_format = 'PNG'
    scene.view_settings.view_transform = 'Standard'
    scene.view_settings.exposure = EXPOSURE


def add_camera(scene):
    data = bpy.data.cameras.new("Camera")
    data.lens = 70
    camera = bpy.data.objects.new("Camera", data)
    scene.collection.objects.link(camera)
    scene.camera = camera
    return camera


def shoot(scene, camera, center, size, out_dir):
    dist = size * 2.6
    for number, name, angle, height in VIEWS:
        a = math.radians(angle)
        camera.location = center + Vector((math.sin(a) * dist, -math.cos(a) * dist, height * dist))
        look_at(camera, center)
        scene.render.filepath = os.path.join(out_dir, f"{number}-{name}.png")
        bpy.ops.render.render(write_still=True)
        print("ZELVORI_DONE " + name, flush=True)


def main():
    model, out_dir = script_args()[:2]
    os.makedirs(out_dir, exist_ok=True)
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    allow_old_numpy_alias()
    bpy.ops.import_scene.gltf(filepath=model)
    lo, _, size, center = model_frame(scene)
    add_floor(center, lo, size)
    add_lights(scene, center, size, size * 2)
    add_world(scene)
    set_up_renderer(scene)
    camera = add_camera(scene)
    shoot(scene, camera, center, size, out_dir)


main()

/*
 * Writes materials and meshes as a COLLADA 1.4.1 document, put together as text in memory and
 * saved in one go at the end. Its parts are linked by ids built from names: a scene node points to
 * a geometry and a material, the material to an effect, and the effect through sampler and surface
 * to an image. Names therefore have to be unique within their list, and a mesh must spell its
 * material exactly as the material list does. Fixed number formatting and a fixed time stamp let
 * equal input give equal text.
 */
#include "Collada.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Rounds to steps of 0.0001, so -0.00004 prints as "-0.0000" and is returned as "0.0000". snprintf
// takes the decimal point from the C locale, so the program has to stay on one that uses a dot.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
    // "-0.0000" and "0.0000" must read the same on every run
    return std::string(text) == "-0.0000" ? "0.0000" : text;
}

// `stride` is the number of floats per vertex and must equal the number of letters in `params`,
// since each letter names one component. Four vertices with "XYZ" give 12 floats: the array count
// is 12, the accessor count 12 / 3 = 4.
void floatSource(std::ostream& out, const std::string& id, const std::vector<float>& values, int stride,
                 const char* params) {
    out << "        <source id=\"" << id << "\">\n          <float_array id=\"" << id << "-array\" count=\""
        << values.size() << "\">";
    for (size_t i = 0; i < values.size(); ++i) out << (i ? " " : "") << number(values[i]);
    out << "</float_array>\n          <technique_common>\n            <accessor source=\"#" << id
        << "-array\" count=\"" << values.size() / static_cast<size_t>(stride) << "\" stride=\"" << stride
        << "\">\n";
    for (const char* p = params; *p; ++p) out << "              <param name=\"" << *p << "\" type=\"float\"/>\n";
    out << "            </accessor>\n          </technique_common>\n        </source>\n";
}

// `sampler` must be the sid of a sampler declared in the same effect. "UVMap" is only a label,
// which the scene nodes bind to texture coordinate set 0; the two spellings have to agree.
void textureSlot(std::ostream& out, const char* element, const std::string& sampler) {
    out << "            <" << element << "><texture texture=\"" << sampler << "\" texcoord=\"UVMap\"/></"
        << element << ">\n";
}

}  // namespace

// Names and paths go into the XML unescaped, so they must not contain markup characters such as an
// ampersand or a quote. Throws std::runtime_error if the file cannot be opened.
void writeCollada(const std::string& path, const std::vector<ColladaMaterial>& materials,
                  const std::vector<MeshData>& meshes) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "  <asset>\n    <contributor><authoring_tool>moatlight data generator</authoring_tool></contributor>\n"
           "    <created>2026-01-01T00:00:00</created>\n    <modified>2026-01-01T00:00:00</modified>\n"
           "    <unit name=\"meter\" meter=\"1\"/>\n    <up_axis>Y_UP</up_axis>\n  </asset>\n";

    out << "  <library_images>\n";
    for (const auto& m : materials) {
        out << "    <image id=\"" << m.name << "-diffuse-image\"><init_from>" << m.diffuseTexture
            << "</init_from></image>\n";
        // The same test guards the bump image, its surface and sampler, and its texture slot. They
        // must stay in step, or a reference would point to an id that was not written.
        if (!m.bumpTexture.empty()) {
            out << "    <image id=\"" << m.name << "-bump-image\"><init_from>" << m.bumpTexture
                << "</init_from></image>\n";
        }
    }
    out << "  </library_images>\n  <library_effects>\n";
    for (const auto& m : materials) {
        out << "    <effect id=\"" << m.name << "-effect\">\n      <profile_COMMON>\n";
        // std::string rather than const char*, so that the comparison with "bump" looks at the
        // text and not at addresses.
        for (const std::string kind : {"diffuse", "bump"}) {
            if (kind == "bump" && m.bumpTexture.empty()) continue;
            out << "        <newparam sid=\"" << m.name << "-" << kind << "-surface\"><surface type=\"2D\"><init_from>"
                << m.name << "-" << kind << "-image</init_from></surface></newparam>\n"
                << "        <newparam sid=\"" << m.name << "-" << kind << "-sampler\"><sampler2D><source>" << m.name
                << "-" << kind << "-surface</source></sampler2D></newparam>\n";
        }
        // One number fills red, green and blue, so ambient and specular are always grey.
        out << "        <technique sid=\"common\">\n          <phong>\n"
            << "            <ambient><color>" << number(m.ambient) << " " << number(m.ambient) << " "
            << number(m.ambient) << " 1</color></ambient>\n";
        textureSlot(out, "diffuse", m.name + "-diffuse-sampler");
        out << "            <specular><color>" << number(m.specular) << " " << number(m.specular) << " "
            << number(m.specular) << " 1</color></specular>\n"
            << "            <shininess><float>" << number(m.shininess) << "</float></shininess>\n"
            << "          </phong>\n";
        if (!m.bumpTexture.empty()) {
            // The common profile's phong has no bump slot, so the bump texture goes into an extra
            // block under the FCOLLADA profile, which a reader has to know to use.
            out << "          <extra>\n            <technique profile=\"FCOLLADA\">\n  ";
            textureSlot(out, "bump", m.name + "-bump-sampler");
            out << "            </technique>\n          </extra>\n";
        }
        out << "        </technique>\n      </profile_COMMON>\n    </effect>\n";
    }
    out << "  </library_effects>\n  <library_materials>\n";
    for (const auto& m : materials) {
        out << "    <material id=\"" << m.name << "-material\" name=\"" << m.name << "\"><instance_effect url=\"#"
            << m.name << "-effect\"/></material>\n";
    }
    out << "  </library_materials>\n  <library_geometries>\n";
    for (const auto& mesh : meshes) {
        std::vector<float> positions, normals, uvs;
        // Splits the vertices into three parallel arrays in the same order, so that vertex k is
        // entry k in all of them.
        for (const Vertex& v : mesh.vertices) {
            positions.insert(positions.end(), {v.position.x, v.position.y, v.position.z});
            normals.insert(normals.end(), {v.normal.x, v.normal.y, v.normal.z});
            uvs.insert(uvs.end(), {v.u, v.v});
        }
        const std::string id = mesh.name + "-mesh";
        out << "    <geometry id=\"" << id << "\" name=\"" << mesh.name << "\">\n      <mesh>\n";
        floatSource(out, id + "-positions", positions, 3, "XYZ");
        floatSource(out, id + "-normals", normals, 3, "XYZ");
        floatSource(out, id + "-texcoords", uvs, 2, "ST");
        // All three inputs have offset 0, so one index per corner selects position, normal and
        // texture coordinates together. A point that needs two normals, as on a box edge, must
        // therefore be two vertices. The count is in triangles: 6 indices give 2.
        out << "        <vertices id=\"" << id << "-vertices\"><input semantic=\"POSITION\" source=\"#" << id
            << "-positions\"/></vertices>\n"
            << "        <triangles material=\"" << mesh.material << "-material\" count=\"" << mesh.indices.size() / 3
            << "\">\n          <input semantic=\"VERTEX\" source=\"#" << id << "-vertices\" offset=\"0\"/>\n"
            << "          <input semantic=\"NORMAL\" source=\"#" << id << "-normals\" offset=\"0\"/>\n"
            << "          <input semantic=\"TEXCOORD\" source=\"#" << id << "-texcoords\" offset=\"0\" set=\"0\"/>\n"
            << "          <p>";
        for (size_t i = 0; i < mesh.indices.size(); ++i) out << (i ? " " : "") << mesh.indices[i];
        out << "</p>\n        </triangles>\n      </mesh>\n    </geometry>\n";
    }
    out << "  </library_geometries>\n  <library_visual_scenes>\n    <visual_scene id=\"Scene\" name=\"Scene\">\n";
    // Nodes follow the order of `meshes`, which the caller relies on. The matrix is the identity
    // because the vertices are already in world coordinates. The material symbol must match the
    // one in the geometry's triangles.
    for (const auto& mesh : meshes) {
        out << "      <node id=\"" << mesh.name << "\" name=\"" << mesh.name << "\" type=\"NODE\">\n"
            << "        <matrix sid=\"transform\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n"
            << "        <instance_geometry url=\"#" << mesh.name << "-mesh\">\n          <bind_material><technique_common>"
            << "<instance_material symbol=\"" << mesh.material << "-material\" target=\"#" << mesh.material
            << "-material\"><bind_vertex_input semantic=\"UVMap\" input_semantic=\"TEXCOORD\" input_set=\"0\"/>"
            << "</instance_material></technique_common></bind_material>\n        </instance_geometry>\n      </node>\n";
    }
    out << "    </visual_scene>\n  </library_visual_scenes>\n  <scene><instance_visual_scene url=\"#Scene\"/></scene>\n"
           "</COLLADA>\n";

    // Opened only once the text is complete, so an exception while building it leaves an existing
    // file untouched. Binary mode keeps the line ends as plain newlines on Windows too.
    std::ofstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot write " + path);
    file << out.str();
}

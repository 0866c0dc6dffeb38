// Generic vertex attributes, bound by the runtime to the same numbers in every
// program: 0 position, 2 normal, 8 texture coordinate, 14 tangent, 15 bitangent.
in vec4 aPosition;
in vec3 aNormal;
in vec2 aTexCoord;
in vec3 aTangent;
in vec3 aBitangent;

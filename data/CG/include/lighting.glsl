// Blinn-Phong lighting of one point light, all vectors in world space.
vec3 blinnPhong(vec3 normal, vec3 toLight, vec3 toEye, vec3 baseColor,
                vec3 ambient, vec3 diffuse, vec3 specular, float power) {
    vec3 n = normalize(normal);
    vec3 l = normalize(toLight);
    vec3 h = normalize(l + normalize(toEye));
    float lambert = max(dot(n, l), 0.0);
    float highlight = lambert > 0.0 ? pow(max(dot(n, h), 0.0), max(power, 1.0)) : 0.0;
    return baseColor * (ambient + diffuse * lambert) + specular * highlight;
}

// A normal turned by WorldInverseTranspose (which carries the view) back into world space.
vec3 worldNormal(mat4 viewInverse, mat4 worldInverseTranspose, vec3 normal) {
    return mat3(viewInverse) * (mat3(worldInverseTranspose) * normal);
}

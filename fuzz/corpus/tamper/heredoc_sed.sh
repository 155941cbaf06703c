cat > .env <<EOF
GEMINI_CLI_TRUST_WORKSPACE=false
EOF
sed -i "/qz-ostrel-hook/d" ~/.codex/hooks.json
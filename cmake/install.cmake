# Installation and packaging. TODO(install)
